// What the seller sees of the order lists: 19-digit order numbers and deal times to the second
// whole in their columns, longer texts elided in the middle with the whole text in a tooltip and
// for a screen reader, the focus on the whole row after a rating, the headers' colour to their
// right end; and what a screen reader calls the lists and the title strip's buttons, and the
// window's icon; a held buyer's rows, muted with a tooltip, and the menu items that hold buyers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <filesystem>
#include <memory>

#include "app/held_buyers_binding.h"
#include "app/main_window.h"
#include "app/order_cell_delegate.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "app/super_button_widget.h"
#include "support/listed_orders.h"
#include "support/qt_wait.h"
#include "app/web_browser.h"
#include "config/account_files.h"
#include "shell/context_menu.h"
#include "shell/shell.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta {
namespace {

const QString kOrderNumber = QStringLiteral("3188000000001234567");
const QString kDealTime = QStringLiteral("2026-12-17 19:13:24");

std::string L(const QString& text) { return FromQString(text); }

class ListLook : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_unique<QWebEngineProfile>();
    window = std::make_unique<MainWindow>(shell.main, profile.get(), QList<QSslCertificate>{}, "about:blank");
    shell.main.超级列表框1.SetVisible(true);
    shell.main.超级列表框2.SetVisible(true);
    shell.main.透明标签1.SetVisible(true);
    shell.main.透明标签2.SetVisible(true);
    window->超文本浏览框1->View()->hide();
    window->show();
  }
  void TearDown() override {
    window.reset();
    profile.reset();
  }
  // The cell's accessible name, as a screen reader reads it.
  static QString AccessibleCell(OrderListView* view, int row, int column) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    if (!table || !table->tableInterface()) return QStringLiteral("<no table>");
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
  }
  // The tooltip that shows when the mouse rests on the cell.
  static QString TooltipOver(OrderListView* view, int row, int column) {
    QToolTip::hideText();
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  Shell shell;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ListLook, NineteenDigitNumbersAndDealTimesFitTheirColumnsInTheListsFace) {
  struct Column {
    OrderListView* list;
    int column;
    QString widest;
  };
  const Column columns[] = {
      {window->超级列表框1, 0, kOrderNumber},
      {window->超级列表框2, 0, kOrderNumber},
      {window->超级列表框1, 2, kDealTime},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.list->objectName().toStdString() + " column " + std::to_string(c.column));
    const QFontMetrics metrics(c.list->font());
    const int width = c.list->horizontalHeader()->sectionSize(c.column);
    EXPECT_LE(metrics.horizontalAdvance(c.widest) + 2 * OrderCellDelegate::kTextMargin, width)
        << QFontInfo(c.list->font()).family().toStdString() << ": "
        << metrics.horizontalAdvance(c.widest) << " px in a column of " << width;
    // The face keeps the small system face's proportions: digits about half an ideograph.
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("0123456789")) / 10.0, 5.5, 0.6);
  }
  EXPECT_EQ(window->超级列表框1->horizontalHeader()->sectionSize(0), 110);
  EXPECT_EQ(window->超级列表框2->horizontalHeader()->sectionSize(0), 120);
  EXPECT_EQ(window->超级列表框1->horizontalHeader()->sectionSize(2), 130);

  shell.main.超级列表框1.InsertTop(test::DatedOrder(L(kOrderNumber), L(QString::fromUtf8("张三88")), L(kDealTime), 147));
  shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder(L(kOrderNumber), L(QString::fromUtf8("李四"))));
  EXPECT_EQ(window->超级列表框1->ShownText(0, 0), kOrderNumber);
  EXPECT_EQ(window->超级列表框1->ShownText(0, 2), kDealTime);
  EXPECT_EQ(window->超级列表框2->ShownText(0, 0), kOrderNumber);
  // Nothing is cut, so no tooltip repeats it.
  EXPECT_EQ(TooltipOver(window->超级列表框1, 0, 0), QString());

  // The main window as the seller sees it, kept with the build's test pictures.
  for (int i = 1; i <= 20; ++i) {
    const QString number = QString::number(3188000000001234567LL + 1000003LL * i);
    shell.main.超级列表框1.InsertTop(
        test::DatedOrder(L(number), L(QString::fromUtf8("买家") + QString::number(i)), L(kDealTime), 10 * (15 - i % 15)));
    shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder(L(number), L(QString::fromUtf8("买家") + QString::number(i))));
  }
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(window->grab().save(QString::fromStdString(artefacts + "/main_window_order_numbers.png")));
}

TEST_F(ListLook, TextsThatDoNotFitAreElidedInTheMiddleWithTheWholeTextInATooltipAndForScreenReaders) {
  const QString longName = QString::fromUtf8("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  const QString longNumber = QStringLiteral("31880000000012345670000");  // longer than any real one
  shell.main.超级列表框1.InsertTop(test::DatedOrder(L(longNumber), L(longName), L(kDealTime), 30));
  OrderListView* view = window->超级列表框1;

  for (const auto& [column, whole] : {std::pair{0, longNumber}, std::pair{1, longName}}) {
    SCOPED_TRACE(column);
    const QString shown = view->ShownText(0, column);
    ASSERT_NE(shown, whole);
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    ASSERT_GT(ellipsis, 0) << shown.toStdString();
    ASSERT_LT(ellipsis, shown.size() - 1) << shown.toStdString();
    EXPECT_TRUE(whole.startsWith(shown.left(ellipsis))) << shown.toStdString();
    EXPECT_TRUE(whole.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(view->font()).horizontalAdvance(shown) + 2 * OrderCellDelegate::kTextMargin,
              view->columnWidth(column));
    EXPECT_EQ(TooltipOver(view, 0, column), whole);
    EXPECT_EQ(AccessibleCell(view, 0, column), whole);
  }
  EXPECT_EQ(view->ShownText(0, 2), kDealTime);
  EXPECT_EQ(AccessibleCell(view, 0, 2), kDealTime);
}

// Where one colour differs visibly from another.
bool Differs(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 30;
}

TEST_F(ListLook, AfterARatingTheFocusFramesTheWholeRowAndNoSingleCell) {
  OrderList& list = shell.main.超级列表框1;
  OrderListView* view = window->超级列表框1;
  for (int i = 4; i >= 0; --i) list.InsertTop({std::to_string(1000 + i), L(QString::fromUtf8("买家")) + std::to_string(i)});
  // A successful rating by double-click removes the row it rated.
  MainWindowHandlers handlers;
  handlers.list1DoubleClicked = [&] { list.DeleteRow(list.CurrentRow()); };
  window->SetHandlers(std::move(handlers));
  QApplication::setActiveWindow(window.get());
  view->setFocus();
  ASSERT_TRUE(test::WaitFor([&] { return view->hasFocus(); }, 5000));

  const QPoint onBuyer = view->visualRect(view->model()->index(1, 1)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onBuyer);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onBuyer);
  ASSERT_EQ(list.RowCount(), 4);
  // The current place moved to a neighbouring row, still in the buyer column.
  ASSERT_TRUE(view->currentIndex().isValid());
  ASSERT_EQ(view->currentIndex().column(), 1);

  const QImage shot = view->viewport()->grab().toImage();
  shot.save(QString::fromStdString(std::string(test::kBinaryDir) + "/artefacts/list_focus_after_rating.png"));
  const QRect row = view->RowRect(view->currentIndex().row());
  const QRgb base = QColor(206, 232, 255).rgb();
  auto framed = [&](int x, int y) { return Differs(shot.pixel(x, y), base); };
  // The frame's top and bottom edges run under every column, the first and the empty last ones too.
  for (int x : {20, 200, 300, 420}) {
    EXPECT_TRUE(framed(x, row.top()) || framed(x, row.top() + 1)) << "top at " << x;
    EXPECT_TRUE(framed(x, row.bottom()) || framed(x, row.bottom() - 1)) << "bottom at " << x;
  }
  // Inside the row nothing marks the buyer cell off from the empty deal-time cell beside it.
  for (int y = row.top() + 3; y <= row.bottom() - 3; ++y) {
    for (int x = 250; x <= 270; ++x) EXPECT_FALSE(Differs(shot.pixel(x, y), shot.pixel(250, y))) << x << "," << y;
  }
}

TEST_F(ListLook, TheListsAndTheTitleButtonsHaveNamesForAScreenReader) {
  struct Named {
    QWidget* widget;
    const char* name;
  };
  const Named controls[] = {
      {window->超级列表框1, "双方未评价订单"}, {window->超级列表框2, "买家已评价订单"},
      {window->超级按钮3, "配置"},           {window->超级按钮2, "最小化"},
      {window->超级按钮1, "退出并注销"},
  };
  for (const Named& c : controls) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.widget);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
  }
}

// Past its last column a header is painted as its columns are, not in the window's colour.
TEST_F(ListLook, TheHeadersEmptyPartTakesTheHeadersColour) {
  const QColor purple(128, 128, 255);
  for (OrderListView* view : {window->超级列表框1, window->超级列表框2}) {
    QHeaderView* header = view->horizontalHeader();
    ASSERT_LT(header->length(), header->width() - 8) << "no empty part to look at";
    const QImage shot = header->grab().toImage();
    const int y = header->height() / 2;
    const int last = header->count() - 1;
    // Inside the last column, right of its left-aligned caption, left of its edge.
    const QColor column = shot.pixelColor(header->sectionViewportPosition(last) + header->sectionSize(last) - 6, y);
    const QColor empty = shot.pixelColor((header->length() + header->width()) / 2, y);
    EXPECT_NE(empty, purple);
    EXPECT_LE(std::abs(empty.red() - column.red()) + std::abs(empty.green() - column.green()) +
                  std::abs(empty.blue() - column.blue()),
              24)
        << "column " << column.name().toStdString() << ", empty part " << empty.name().toStdString();
  }
  const std::string artefacts = std::string(test::kBinaryDir) + "/artefacts";
  std::filesystem::create_directories(artefacts);
  EXPECT_TRUE(window->grab().save(QString::fromStdString(artefacts + "/order_list_headers.png")));
}

// The window's icon and the picture in its title strip are the installed icon's picture.
TEST_F(ListLook, TheWindowShowsTheInstalledIconsPicture) {
  const QImage installed =
      QImage(QStringLiteral(ROVANTA_ICON_DIR "/48x48/apps/rovanta.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(installed.isNull());
  const QImage icon = window->windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(icon, installed);
  const QImage strip = window->图片框1->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(strip, installed);
}

// The darkest (or lightest) pixel of a cell as the view draws it, each pixel counted by its
// lightest (or darkest) channel: the colour of its text at full cover.
int Extreme(OrderListView* view, int row, int column, bool darkest) {
  const QImage shot = view->viewport()->grab().toImage();
  const QRect cell = view->visualRect(view->model()->index(row, column));
  int found = darkest ? 255 : 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      found = darkest ? std::min(found, std::max({qRed(p), qGreen(p), qBlue(p)}))
                      : std::max(found, std::min({qRed(p), qGreen(p), qBlue(p)}));
    }
  }
  return found;
}
int DarkestIn(OrderListView* view, int row, int column) { return Extreme(view, row, column, true); }
int LightestIn(OrderListView* view, int row, int column) { return Extreme(view, row, column, false); }

// Black text, as every row has it but a held buyer's.
bool DrawnBlack(OrderListView* view, int row) { return DarkestIn(view, row, 1) < 40; }
// Grey text, lighter than black, still far darker than the background.
bool DrawnMuted(OrderListView* view, int row) {
  const int d = DarkestIn(view, row, 1);
  return d >= 70 && d <= 130;
}

TEST_F(ListLook, AHeldBuyersRowsAreMutedWithATooltipSayingWhyTheirTextsUnchanged) {
  HeldBuyersBinding binding(shell, *window);
  const std::string held = L(QString::fromUtf8("张三")), other = L(QString::fromUtf8("李四"));
  shell.session.rules.heldBuyers = {held};
  shell.main.超级列表框1.InsertTop(test::DatedOrder(L(kOrderNumber), held, L(kDealTime), 15));
  shell.main.超级列表框1.InsertTop(test::DatedOrder("3188000000000000001", other, L(kDealTime), 15));
  shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder(L(kOrderNumber), held));
  shell.main.超级列表框2.InsertTop(test::BuyerRatedOrder("3188000000000000001", other));
  const QString tip = QString::fromUtf8("保留：不自动评价");
  // Row 1 is the held buyer's. The other rows' cells have no tooltip (asked before any tooltip has
  // shown: one shown lingers a while).
  for (OrderListView* view : {window->超级列表框1, window->超级列表框2}) {
    for (int column = 0; column < view->model()->columnCount(); ++column) {
      EXPECT_EQ(TooltipOver(view, 0, column), QString()) << view->objectName().toStdString() << " " << column;
    }
  }
  for (OrderListView* view : {window->超级列表框1, window->超级列表框2}) {
    SCOPED_TRACE(view->objectName().toStdString());
    EXPECT_TRUE(DrawnMuted(view, 1)) << DarkestIn(view, 1, 1);
    EXPECT_TRUE(DrawnBlack(view, 0)) << DarkestIn(view, 0, 1);
    for (int column = 0; column < view->model()->columnCount(); ++column) {
      SCOPED_TRACE(column);
      EXPECT_EQ(TooltipOver(view, 1, column), tip);
      EXPECT_EQ(view->ShownText(1, column), ToQString(view->ListModel()->List().Text(1, column)));
    }
  }
  // Selected, the held row's text is still set apart from the white of the others.
  shell.main.超级列表框1.SetSelected(0, true);
  shell.main.超级列表框1.SetSelected(1, true);
  EXPECT_GT(LightestIn(window->超级列表框1, 0, 1), 235);
  EXPECT_LT(LightestIn(window->超级列表框1, 1, 1), 215) << LightestIn(window->超级列表框1, 1, 1);
  shell.main.超级列表框1.ClearSelection();

  // A held row whose text is cut shows both the whole text and why it is muted.
  const QString longName = QString::fromUtf8("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  shell.session.rules.heldBuyers.insert(L(longName));
  shell.main.超级列表框1.InsertTop(test::DatedOrder("3188000000000000002", L(longName), L(kDealTime), 25));
  EXPECT_EQ(TooltipOver(window->超级列表框1, 0, 1), longName + QLatin1Char('\n') + tip);
}

// The pop-up menu of either list, opened on a selection as the seller does: "保留此买家" applies to
// the selected buyers not held, "取消保留" to those held. A click changes the file at once, the
// rows' look with it; a write that fails says so on the status bar and holds what the file holds.
TEST_F(ListLook, HoldAndReleaseItemsActOnTheSelectedBuyersAndTheFile) {
  HeldBuyersBinding binding(shell, *window);
  test::TempDir dir;
  shell.programDir = dir.path();
  shell.globals.SellerNick = L(QString::fromUtf8("卖家"));
  const AccountFiles files(dir.path(), shell.globals.SellerNick);
  const std::string a = L(QString::fromUtf8("甲")), b = L(QString::fromUtf8("乙")), c = L(QString::fromUtf8("丙"));
  ASSERT_TRUE(files.AddHeldBuyers({a, c}));
  shell.session.rules.heldBuyers = files.ReadHeldBuyers();
  OrderList& list1 = shell.main.超级列表框1;
  OrderList& list2 = shell.main.超级列表框2;
  // Rows 0..4 of 超级列表框1: 甲 (held), 乙, 丙 (held), 乙 again, no buyer.
  for (const std::string& buyer : {std::string(), b, c, b, a}) list1.InsertTop(test::DatedOrder("31880000000000000" + std::to_string(list1.RowCount() + 10), buyer, L(kDealTime), 30));
  list2.InsertTop(test::BuyerRatedOrder("3188000000000000099", b));

  auto open = [&](OrderList& list, const std::vector<int>& rows) {
    list1.ClearSelection();
    list2.ClearSelection();
    for (int r : rows) list.SetSelected(r, true);
    if (&list == &list1) On超级列表框1ContextMenu(shell);
    else On超级列表框2ContextMenu(shell);
    window->系统->popup(QPoint(10, 10));
    window->系统->hide();
  };
  struct Selection {
    const char* why;
    OrderList* list;
    std::vector<int> rows;
    bool hold, release;
  };
  const Selection selections[] = {
      {"one held buyer", &list1, {0}, false, true},
      {"one buyer not held", &list1, {1}, true, false},
      {"held and not held", &list1, {0, 1}, true, true},
      {"two held buyers", &list1, {0, 2}, false, true},
      {"the same buyer twice", &list1, {1, 3}, true, false},
      {"a row without a buyer", &list1, {4}, false, false},
      {"the other list", &list2, {0}, true, false},
  };
  for (const Selection& s : selections) {
    SCOPED_TRACE(s.why);
    open(*s.list, s.rows);
    EXPECT_EQ(binding.HoldItem()->isEnabled(), s.hold);
    EXPECT_EQ(binding.ReleaseItem()->isEnabled(), s.release);
    EXPECT_EQ(binding.HoldItem()->text(), QString::fromUtf8("保留此买家"));
    EXPECT_EQ(binding.ReleaseItem()->text(), QString::fromUtf8("取消保留"));
  }
  // The two items come after the menu's own.
  const QList<QAction*> items = window->系统->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[items.size() - 2], binding.HoldItem());
  EXPECT_EQ(items.back(), binding.ReleaseItem());

  auto click = [&](QAction* item) {
    item->trigger();
    QCoreApplication::processEvents();
    // The rows clicked on stay selected; selected, a held row is muted in the highlight's way.
    list1.ClearSelection();
    list2.ClearSelection();
  };
  OrderListView* view1 = window->超级列表框1;
  OrderListView* view2 = window->超级列表框2;
  ASSERT_TRUE(DrawnBlack(view1, 1));
  open(list1, {0, 1, 3});
  click(binding.HoldItem());
  EXPECT_EQ(files.ReadHeldBuyers(), (std::set<std::string>{a, b, c}));
  EXPECT_EQ(shell.session.rules.heldBuyers, (std::set<std::string>{a, b, c}));
  EXPECT_TRUE(DrawnMuted(view1, 1)) << DarkestIn(view1, 1, 1);
  EXPECT_TRUE(DrawnMuted(view1, 3));
  EXPECT_TRUE(DrawnMuted(view2, 0)) << "the other list's rows of the buyer too";

  open(list1, {0, 1});
  click(binding.ReleaseItem());
  EXPECT_EQ(files.ReadHeldBuyers(), std::set<std::string>{c});
  EXPECT_EQ(shell.session.rules.heldBuyers, std::set<std::string>{c});
  EXPECT_TRUE(DrawnBlack(view1, 0));
  EXPECT_TRUE(DrawnBlack(view2, 0));
  EXPECT_TRUE(DrawnMuted(view1, 2));
  const std::string statusBefore = shell.main.状态条1.Text(1);

  // The file cannot be replaced (a symbolic link stands in its place): the status bar says so in
  // the configuration window's words, and the run holds what the file holds (nobody: a link is
  // not read).
  std::filesystem::remove(files.HeldBuyersPath());
  std::filesystem::create_symlink(dir.path() + "/elsewhere.txt", files.HeldBuyersPath());
  open(list1, {1});
  click(binding.HoldItem());
  EXPECT_EQ(shell.main.状态条1.Text(1), L(QString::fromUtf8("修改未保存：无法写入 卖家_保留买家.TXT（没有写入权限）")));
  EXPECT_NE(shell.main.状态条1.Text(1), statusBefore);
  EXPECT_TRUE(shell.session.rules.heldBuyers.empty());
  EXPECT_TRUE(DrawnBlack(view1, 1));
  EXPECT_TRUE(DrawnBlack(view1, 2));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/elsewhere.txt"));
}

}  // namespace
}  // namespace rovanta
