// Widgets follow their models and pass the user's actions on: lists (rows, cells, order and
// selection both ways), buttons, labels, pictures, status bar with its progress, timers, tray.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QProgressBar>
#include <QTest>
#include <QWebEngineProfile>
#include <memory>

#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "support/qt_wait.h"
#include "app/status_bar_widget.h"
#include "app/super_button_widget.h"
#include "app/timer_binding.h"
#include "app/tray_binding.h"
#include "shell/chrome.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "text/system_texts.h"
#include "support/listed_orders.h"

namespace rovanta {
namespace {

using test::Spin;
using test::WaitFor;

QString Q(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }
std::string L(std::string_view utf8) {
  return Utf16ToLocal(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String());
}

class Bound : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_unique<QWebEngineProfile>();
    window = std::make_unique<MainWindow>(shell.main, profile.get(), QList<QSslCertificate>{}, "about:blank");
    shell.services.windows = &windows;
    shell.services.clipboard = &clipboard;
    MainWindowHandlers h;
    h.button1Pressed = [this] { On超级按钮1LeftPressed(shell); };
    h.button1Released = [this] { On超级按钮1LeftReleased(shell); };
    h.button1Clicked = [this] { ++closeClicks; };
    h.button2Pressed = [this] { On超级按钮2LeftPressed(shell); };
    h.button2Released = [this] { On超级按钮2LeftReleased(shell); };
    h.button2Clicked = [this] {
      ++minimiseClicks;
      On超级按钮2Clicked(shell);
    };
    h.list1DoubleClicked = [this] {
      doubleClickRow = shell.main.超级列表框1.CurrentRow();
      ++doubleClicks;
    };
    h.list1ContextMenu = [this] { ++contextMenus; };
    h.dragHandlePressed = [this] { ++dragPresses; };
    window->SetHandlers(std::move(h));
    window->show();
    shell.main.超级列表框1.SetVisible(true);
    shell.main.超级列表框2.SetVisible(true);
  }
  void TearDown() override {
    window.reset();
    profile.reset();
  }
  void Fill(OrderList& list, int rows) {
    for (int i = rows - 1; i >= 0; --i) list.InsertTop({std::to_string(1000 + i), L("买家") + std::to_string(i)});
  }
  QString Cell(OrderListView* view, int row, int column) {
    return view->model()->data(view->model()->index(row, column), Qt::DisplayRole).toString();
  }
  void ClickRow(OrderListView* view, int row, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->RowRect(row).center());
  }

  Shell shell;
  test::RecordingWindows windows;
  test::RecordingClipboard clipboard;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<MainWindow> window;
  int closeClicks = 0;
  int minimiseClicks = 0;
  int doubleClicks = 0;
  int doubleClickRow = -2;
  int contextMenus = 0;
  int dragPresses = 0;
};

TEST_F(Bound, ListRowsAndCellsFollowTheModel) {
  OrderList& list = shell.main.超级列表框1;
  OrderListView* view = window->超级列表框1;
  Fill(list, 3);
  ASSERT_EQ(view->model()->rowCount(), 3);
  EXPECT_EQ(Cell(view, 0, 0), QStringLiteral("1000"));
  EXPECT_EQ(Cell(view, 2, 1), QString::fromUtf8("买家2"));
  list.Change(1, [](Order& order) {
    order.dealTime = DealTime{ReadDateTime("2017-05-01 12:00:00"), "2017-05-01 12:00:00"};
    order.daysLeftTenths = 125;
  });
  EXPECT_EQ(Cell(view, 1, 2), QStringLiteral("2017-05-01 12:00:00"));
  EXPECT_EQ(Cell(view, 1, 3), QString::fromUtf8("12.5天"));
  list.DeleteRow(0);
  ASSERT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(Cell(view, 0, 0), QStringLiteral("1001"));
  list.Reorder({1, 0});
  EXPECT_EQ(Cell(view, 0, 0), QStringLiteral("1002"));
  EXPECT_EQ(Cell(view, 1, 0), QStringLiteral("1001"));
  list.InsertTop({"999"});
  EXPECT_EQ(Cell(view, 0, 0), QStringLiteral("999"));
  EXPECT_EQ(view->model()->rowCount(), 3);
}

TEST_F(Bound, SelectionTravelsBothWays) {
  OrderList& list = shell.main.超级列表框1;
  OrderListView* view = window->超级列表框1;
  Fill(list, 5);
  ClickRow(view, 1);
  ClickRow(view, 3, Qt::ControlModifier);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 3}));
  list.SetSelected(1, false);
  list.SetSelected(4, true);
  QList<int> shown;
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) shown.append(i.row());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (QList<int>{3, 4}));
  // Deleting a row keeps the others selected where they have moved to.
  list.DeleteRow(0);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {}));
  EXPECT_TRUE(view->selectionModel()->isRowSelected(3, {}));
  EXPECT_FALSE(view->selectionModel()->isRowSelected(1, {}));
  // A sort keeps the selection with its rows.
  list.Reorder({3, 2, 1, 0});
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(view->selectionModel()->isRowSelected(0, {}));
  EXPECT_TRUE(view->selectionModel()->isRowSelected(1, {}));
}

TEST_F(Bound, SecondListTakesOneRowOnly) {
  OrderList& list = shell.main.超级列表框2;
  OrderListView* view = window->超级列表框2;
  Fill(list, 3);
  ClickRow(view, 0);
  ClickRow(view, 2, Qt::ControlModifier);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2}));
}

TEST_F(Bound, DoubleClickRatesTheSelectionAndOnEmptySpaceFindsNone) {
  OrderList& list = shell.main.超级列表框1;
  OrderListView* view = window->超级列表框1;
  Fill(list, 2);
  // A double-click is a click followed by the double-click event.
  ClickRow(view, 1);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->RowRect(1).center());
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(doubleClickRow, 1);
  const QPoint empty(view->viewport()->width() / 2, view->viewport()->height() - 5);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
  EXPECT_EQ(list.SelectedCount(), 0);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, empty);
  EXPECT_EQ(doubleClicks, 2);
  EXPECT_EQ(doubleClickRow, -1);
}

TEST_F(Bound, ContextMenuRequestGoesToTheHandler) {
  OrderListView* view = window->超级列表框1;
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view->viewport()->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(view->viewport(), &event);
  EXPECT_EQ(contextMenus, 1);
}

TEST_F(Bound, ButtonsShowTheirPressedLookUntilReleasedAndClickOnlyOnTheButton) {
  struct Case {
    SuperButtonWidget* button;
    const int* clicks;
    const char* pressedText;
    QColor pressedHover;
    const char* restingText;
    QColor restingHover;
    const char* why;
  };
  const Case cases[] = {
      {window->超级按钮1, &closeClicks, "＋", QColor(0x80, 0x80, 0x80), "×", QColor(0xFF, 0, 0),
       "close: grey while held, red at rest"},
      {window->超级按钮2, &minimiseClicks, "-", QColor(0x58, 0x30, 0xE0), "_", QColor(0x80, 0x80, 0xFF),
       "minimise: colours given as 0xBBGGRR (0xE03058 held, 0xFF8080 at rest)"},
  };
  for (const Case& c : cases) {
    QTest::mousePress(c.button, Qt::LeftButton, {}, c.button->rect().center());
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.pressedText)) << c.why;
    EXPECT_EQ(c.button->HoverBackground(), c.pressedHover) << c.why;
    // Released away from the button: the resting look comes back and nothing is clicked.
    QTest::mouseRelease(c.button, Qt::LeftButton, {}, QPoint(-40, -40));
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.restingText)) << c.why;
    EXPECT_EQ(c.button->HoverBackground(), c.restingHover) << c.why;
    EXPECT_EQ(*c.clicks, 0) << c.why;
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(*c.clicks, 1) << c.why;
    EXPECT_EQ(c.button->text(), QString::fromUtf8(c.restingText)) << c.why;
    EXPECT_EQ(c.button->HoverBackground(), c.restingHover) << c.why;
  }
}

TEST_F(Bound, MinimiseHidesTheWindowOnlyAfterALogin) {
  QTest::mouseClick(window->超级按钮2, Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);
  shell.globals.SellerNick = L("星河小铺");
  QTest::mouseClick(window->超级按钮2, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 1);
  shell.main.window.SetVisible(true);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(Bound, DragHandlesAreTheStripItsPictureAndItsTitleOnly) {
  struct Case {
    QWidget* widget;
    QPoint at;
    bool drags;
    const char* why;
  };
  const Case cases[] = {
      {window->外形框1, QPoint(500, 40), true, "the title strip"},
      {window->图片框1, QPoint(10, 10), true, "the picture passes the press on to the strip it sits in"},
      {window->标签1, QPoint(10, 10), true, "the title passes the press on to the strip it sits in"},
      {window->超级列表框1->viewport(), QPoint(5, 5), false, "a list keeps its presses"},
      {window->超级按钮3, QPoint(5, 5), false, "a button keeps its presses"},
  };
  for (const Case& c : cases) {
    const int before = dragPresses;
    QTest::mousePress(c.widget, Qt::LeftButton, {}, c.at);
    QTest::mouseRelease(c.widget, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(dragPresses - before, c.drags ? 1 : 0) << c.why;
  }
}

TEST_F(Bound, LabelsTitleAndPicturesFollowTheModel) {
  shell.main.标签1.SetCaption(L("星河小铺"));
  shell.main.window.SetTitle(L("星河小铺"));
  EXPECT_EQ(window->标签1->text(), QString::fromUtf8("星河小铺"));
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("星河小铺"));
  shell.main.透明标签1.SetVisible(true);
  EXPECT_FALSE(window->透明标签1->isHidden());
  shell.main.超级按钮3.SetEnabled(true);
  EXPECT_TRUE(window->超级按钮3->isEnabled());

  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  shell.main.图片框1.SetPicture(png.toStdString());
  EXPECT_EQ(window->图片框1->pixmap().toImage().pixelColor(4, 4), QColor(Qt::green));
  shell.main.图片框1.SetPicture({});  // no usable picture: none shows
  EXPECT_TRUE(window->图片框1->pixmap().isNull());
}

TEST_F(Bound, StatusBarShowsPartOneAndCountsDeadlinesWhileTheyAreRead) {
  OrderList& list = shell.main.超级列表框1;
  Fill(list, 4);
  StatusBarWidget* bar = window->状态条1;
  shell.main.状态条1.SetText(1, Local(txt::kReadingDeadlines));
  shell.main.状态条1.SetDeadlineReaderRunning(true);
  EXPECT_EQ(bar->Part(1)->text(), Q(txt::kReadingDeadlines));
  EXPECT_EQ(bar->Part(0)->text(), Q(txt::kStatusPart0));
  ASSERT_FALSE(bar->Progress()->isHidden());
  EXPECT_EQ(bar->Progress()->maximum(), 4);
  EXPECT_EQ(bar->Progress()->value(), 0);
  test::SetDealTime(list, 0, "2017-05-01 12:00:00");
  test::SetDealTime(list, 1, "2017-05-02 12:00:00");
  EXPECT_EQ(bar->Progress()->value(), 2);
  list.DeleteRow(0);  // a row rated meanwhile
  EXPECT_EQ(bar->Progress()->maximum(), 3);
  EXPECT_EQ(bar->Progress()->value(), 1);
  shell.main.状态条1.SetDeadlineReaderRunning(false);
  shell.main.状态条1.SetText(1, Local(txt::kReadingDone));
  EXPECT_TRUE(bar->Progress()->isHidden());
  EXPECT_EQ(bar->Part(1)->text(), Q(txt::kReadingDone));
  // The model's tooltip shows over either part.
  shell.main.状态条1.SetTip(L("上次读取 08:00，下次 08:30；今天已自动评价 2 个，失败 0 个"));
  for (QWidget* w : {static_cast<QWidget*>(bar), static_cast<QWidget*>(bar->Part(0)), static_cast<QWidget*>(bar->Part(1))}) {
    EXPECT_EQ(w->toolTip(), QString::fromUtf8("上次读取 08:00，下次 08:30；今天已自动评价 2 个，失败 0 个"));
  }
  // A new text keeps it there.
  shell.main.状态条1.SetText(1, Local(txt::kRated));
  EXPECT_EQ(bar->Part(1)->toolTip(), QString::fromUtf8("上次读取 08:00，下次 08:30；今天已自动评价 2 个，失败 0 个"));
}

TEST_F(Bound, StatusBarShowsTheToolTipOfPartOneUntilItsNextText) {
  StatusBarWidget* bar = window->状态条1;
  shell.main.状态条1.SetTip(L("上次读取 08:00；今天已自动评价 0 个，失败 1 个"));
  shell.main.状态条1.SetText(1, Local("评价失败：评价页面无回应"));
  shell.main.状态条1.SetToolTip(1, "connection: Recv failure: Connection reset by peer");
  EXPECT_EQ(bar->Part(1)->text(), QString::fromUtf8("评价失败：评价页面无回应"));
  EXPECT_EQ(bar->Part(1)->toolTip(), QStringLiteral("connection: Recv failure: Connection reset by peer"));
  shell.main.状态条1.SetText(1, Local(txt::kRated));
  EXPECT_EQ(bar->Part(1)->toolTip(), QString::fromUtf8("上次读取 08:00；今天已自动评价 0 个，失败 1 个"))
      << "after the failure's own detail, the bar's tooltip again";
}

TEST(TimerBindingTest, ZeroStopsAndEverySettingRestartsTheCount) {
  Timer model;
  int fired = 0;
  TimerBinding binding(model, [&] { ++fired; });
  EXPECT_FALSE(binding.QtTimer().isActive());
  model.SetInterval(1000);
  EXPECT_TRUE(binding.QtTimer().isActive());
  EXPECT_EQ(binding.QtTimer().interval(), 1000);
  Spin(300);
  model.SetInterval(1000);  // same interval: counting starts again
  EXPECT_GT(binding.QtTimer().remainingTime(), 900);
  model.SetInterval(0);
  EXPECT_FALSE(binding.QtTimer().isActive());
  model.SetInterval(20);
  EXPECT_TRUE(WaitFor([&] { return fired >= 2; }, 2000));
  model.SetInterval(0);
  const int seen = fired;
  Spin(100);
  EXPECT_EQ(fired, seen);
}

// A desktop whose tray comes and goes while the program runs.
TEST_F(Bound, WhereNoTrayIconShowsMinimiseKeepsTheWindowAndATrayLaterTakesItsIcon) {
  bool tray = false;
  TrayBinding binding(shell.main.托盘图标1, nullptr, [&] { return tray; });
  binding.SetTrayLostHandler([this] { On托盘图标1Lost(shell); });
  shell.globals.SellerNick = L("星河小铺");
  EXPECT_FALSE(binding.Icon()->isVisible());
  QTest::mouseClick(window->超级按钮2, Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isMinimized());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 0);

  window->setWindowState(Qt::WindowNoState);
  tray = true;
  ASSERT_TRUE(WaitFor([&] { return binding.Icon()->isVisible(); }, 3000)) << "the icon never came to the new tray";
  QTest::mouseClick(window->超级按钮2, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(shell.main.托盘图标1.BalloonCount(), 1);

  // The tray goes while the window is in it: the window comes back, minimised.
  tray = false;
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }, 3000)) << "the window stayed lost";
  EXPECT_TRUE(window->isMinimized());
  EXPECT_FALSE(binding.Icon()->isVisible());
}

TEST(TrayBindingTest, TipIconAndClickFollowTheModel) {
  TrayIcon model(Local(txt::kMainTitle));
  TrayBinding tray(model);
  int clicks = 0;
  tray.SetClickHandler([&] { ++clicks; });
  EXPECT_EQ(tray.Icon()->toolTip(), QStringLiteral("Rovanta"));
  EXPECT_FALSE(tray.Icon()->icon().isNull());
  model.SetTip(L("星河小铺"));
  EXPECT_EQ(tray.Icon()->toolTip(), QString::fromUtf8("星河小铺"));
  emit tray.Icon()->activated(QSystemTrayIcon::Trigger);
  emit tray.Icon()->activated(QSystemTrayIcon::DoubleClick);
  emit tray.Icon()->activated(QSystemTrayIcon::Context);
  EXPECT_EQ(clicks, 1);
  // Without a tray on this platform the balloon is simply not shown.
  model.ShowBalloon(Balloon{L("星河小铺"), Local(txt::kTrayBalloon), 1, 3000});
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    EXPECT_EQ(tray.BalloonsShown(), 0);
  }
}

}  // namespace
}  // namespace rovanta
