// The three windows as the seller meets them: where each control stands beside the others, its
// caption shown whole, colours, list columns and initial state.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>

#include "app/config_dialog.h"
#include "app/main_window.h"
#include "app/order_list_view.h"
#include "app/qt_text.h"
#include "app/secondary_window.h"
#include "app/status_bar_widget.h"
#include "app/super_button_widget.h"
#include "app/web_browser.h"
#include "config/config_window.h"
#include "shell/main_window.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

QString Q(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }

class MainWindowLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = std::make_unique<QWebEngineProfile>();
    window = std::make_unique<MainWindow>(model, profile.get(), QList<QSslCertificate>{}, "about:blank");
  }
  void TearDown() override {
    window.reset();
    profile.reset();
  }
  QWidget* Child(const char* name) { return window->findChild<QWidget*>(QString::fromUtf8(name)); }

  MainWindowModel model;
  std::unique_ptr<QWebEngineProfile> profile;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowLooks, IsAFramelessFixedWindowWithItsTitleAndBackground) {
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window->size(), QSize(925, 640));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Rovanta"));
  EXPECT_EQ(window->palette().color(QPalette::Window), QColor(128, 128, 255));
}

// The label or button that shows `text`, as the seller finds it.
template <class Control>
Control* Showing(QWidget& root, std::string_view text) {
  Control* found = nullptr;
  for (Control* c : root.findChildren<Control*>())
    if (c->text() == Q(text)) found = c;
  return found;
}

// A control's place in the window's own coordinates.
QRect InWindow(QWidget* control, QWidget& window) { return {control->mapTo(&window, QPoint(0, 0)), control->size()}; }

// Where a label draws its text, in the window's coordinates.
QRect TextInWindow(QLabel* label, QWidget& window) {
  const QRect inLabel = label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), label->alignment(),
                                                     true, label->text());
  return inLabel.translated(label->mapTo(&window, QPoint(0, 0)));
}

TEST_F(MainWindowLooks, TheTitleStripRunsAlongTheTopAndTheStatusBarAlongTheBottom) {
  struct Case {
    QWidget* bar;
    bool atTop;  // false: at the bottom
    const char* why;
  };
  const Case cases[] = {
      {window->外形框1, true, "the title strip replaces the window frame"},
      {window->状态条1, false, "the status bar, as a status bar does"},
  };
  for (const Case& c : cases) {
    const QRect at = InWindow(c.bar, *window);
    EXPECT_EQ(at.left(), 0) << c.why;
    EXPECT_EQ(at.width(), window->width()) << c.why;
    if (c.atTop) {
      EXPECT_EQ(at.top(), 0) << c.why;
    } else {
      EXPECT_EQ(at.bottom(), window->height() - 1) << c.why;
    }
  }
}

TEST_F(MainWindowLooks, TheTitleStripShowsThePictureTheNameAndAtItsRightTheThreeButtonsInOrder) {
  QWidget& strip = *window->外形框1;
  const QRect picture = InWindow(window->图片框1, *window);
  const QRect name = InWindow(window->标签1, *window);
  EXPECT_EQ(window->图片框1->parentWidget(), &strip);
  EXPECT_EQ(window->标签1->parentWidget(), &strip);
  EXPECT_LT(picture.right(), name.left()) << "the picture comes first, then the account name";
  EXPECT_LE(window->标签1->fontMetrics().horizontalAdvance(window->标签1->text()), window->标签1->contentsRect().width())
      << "the name is cut";

  const std::string_view captions[] = {txt::kButtonConfig, txt::kButtonMinimise, txt::kButtonClose};
  int previousRight = name.right();
  for (std::string_view caption : captions) {
    QPushButton* button = Showing<QPushButton>(strip, caption);
    ASSERT_NE(button, nullptr) << caption;
    const QRect at = InWindow(button, *window);
    EXPECT_GT(at.left(), previousRight) << caption << ": after the name and the button before it, not over them";
    EXPECT_GE(at.left(), strip.width() / 2) << caption << ": in the right part of the strip";
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
        << caption << ": the caption is cut";
    previousRight = at.right();
  }
  for (QWidget* w : strip.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isHidden()) continue;
    EXPECT_LE(InWindow(w, *window).right(), previousRight) << "nothing stands right of the last button";
  }
}

TEST_F(MainWindowLooks, EachListsHeadingStandsAboveItAndIsShownWhole) {
  struct Case {
    std::string_view heading;
    QWidget* list;
  };
  const Case cases[] = {{txt::kList1Heading, window->超级列表框1}, {txt::kList2Heading, window->超级列表框2}};
  const QRect strip = InWindow(window->外形框1, *window);
  for (const Case& c : cases) {
    QLabel* label = Showing<QLabel>(*window, c.heading);
    ASSERT_NE(label, nullptr) << c.heading;
    const QRect text = TextInWindow(label, *window);
    const QRect list = InWindow(c.list, *window);
    EXPECT_GT(text.top(), strip.bottom()) << c.heading << ": not under the title strip";
    EXPECT_LT(text.bottom(), list.top()) << c.heading << ": above its list, not under it";
    EXPECT_TRUE(text.left() >= list.left() && text.right() <= list.right()) << c.heading << ": over its own list";
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << c.heading << ": the heading is cut";
  }
}

TEST_F(MainWindowLooks, TheListsStandSideBySideBetweenTheTitleStripAndTheStatusBar) {
  const QRect left = InWindow(window->超级列表框1, *window);
  const QRect right = InWindow(window->超级列表框2, *window);
  EXPECT_LT(left.right(), right.left()) << "the lists do not overlap";
  EXPECT_TRUE(left.top() <= right.bottom() && right.top() <= left.bottom()) << "side by side, not one below the other";
  for (const QRect& list : {left, right}) {
    EXPECT_GT(list.top(), InWindow(window->外形框1, *window).bottom()) << "its first rows not under the title strip";
    EXPECT_LT(list.bottom(), InWindow(window->状态条1, *window).top()) << "its last rows not under the status bar";
  }
}

// Every control lies within the title strip or the window it stands in, so that none is cut off at
// an edge; the browser alone reaches beyond, so that the page fills the window with its own
// margin cut off.
TEST_F(MainWindowLooks, NoControlReachesBeyondTheTitleStripOrTheWindowAndThePageFillsIt) {
  QWidget* browser = window->超文本浏览框1->View();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QWidget* parent = w->parentWidget();
    if (w->isWindow() || w == browser || (parent != window.get() && parent != window->外形框1)) continue;
    EXPECT_TRUE(parent->rect().contains(w->geometry())) << w->objectName().toStdString();
  }
  EXPECT_TRUE(browser->geometry().contains(window->rect())) << "the page covers the whole window";
  EXPECT_EQ(browser->mapTo(window.get(), QPoint(256, 52)), QPoint(0, 0))
      << "the page's left and top margins are cut off";
}

TEST_F(MainWindowLooks, AtStartOnlyTheTitleStripBrowserAndStatusBarShow) {
  struct Shown {
    const char* name;
    bool visible;
  };
  const Shown cases[] = {{"外形框1", true},    {"图片框1", true},      {"标签1", true},        {"画板1", false},
                         {"超级按钮1", true},  {"超级按钮2", true},    {"超级按钮3", true},    {"透明标签1", false},
                         {"透明标签2", false}, {"超级列表框1", false}, {"超级列表框2", false}, {"超文本浏览框1", true},
                         {"状态条1", true}};
  for (const Shown& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Child(c.name), nullptr);
    EXPECT_EQ(!Child(c.name)->isHidden(), c.visible);
  }
}

TEST_F(MainWindowLooks, CaptionsAndButtonStatesAreTheInitialOnes) {
  EXPECT_EQ(window->标签1->text(), QStringLiteral("Rovanta"));
  EXPECT_EQ(window->超级按钮3->text(), Q(txt::kButtonConfig));
  EXPECT_FALSE(window->超级按钮3->isEnabled());  // enabled once the profile is read
  EXPECT_EQ(window->超级按钮2->text(), QStringLiteral("_"));
  EXPECT_TRUE(window->超级按钮2->isEnabled());
  EXPECT_EQ(window->超级按钮1->text(), QString::fromUtf8("×"));
  EXPECT_EQ(window->超级按钮1->HoverBackground(), QColor(255, 0, 0));  // 0x0000FF is red
  EXPECT_EQ(window->透明标签1->text(), Q(txt::kList1Heading));
  EXPECT_EQ(window->透明标签2->text(), Q(txt::kList2Heading));
  EXPECT_FALSE(window->图片框1->pixmap().isNull());  // the built-in picture
}

TEST_F(MainWindowLooks, ListsHaveTheirColumnsWidthsAndAlignments) {
  struct Column {
    OrderListView* list;
    int column;
    std::string_view title;
    int width;
    Qt::Alignment horizontal;
  };
  const Column cases[] = {
      {window->超级列表框1, 0, txt::kColOrderNumber, 110, Qt::AlignLeft},
      {window->超级列表框1, 1, txt::kColBuyerName, 150, Qt::AlignLeft},
      {window->超级列表框1, 2, txt::kColDealTime, 130, Qt::AlignLeft},
      {window->超级列表框1, 3, txt::kColDaysLeft, 60, Qt::AlignHCenter},
      {window->超级列表框2, 0, txt::kColOrderNumber, 120, Qt::AlignLeft},
      {window->超级列表框2, 1, txt::kColBuyerName, 150, Qt::AlignLeft},
      {window->超级列表框2, 2, txt::kColRatingStatus, 90, Qt::AlignLeft},
  };
  EXPECT_EQ(window->超级列表框1->model()->columnCount(), 4);
  EXPECT_EQ(window->超级列表框2->model()->columnCount(), 3);
  for (const Column& c : cases) {
    SCOPED_TRACE(c.column);
    QAbstractItemModel* m = c.list->model();
    EXPECT_EQ(m->headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString(), Q(c.title));
    EXPECT_EQ(c.list->horizontalHeader()->sectionSize(c.column), c.width);
    const auto alignment = m->headerData(c.column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_EQ(alignment & Qt::AlignHorizontal_Mask, c.horizontal);
  }
}

TEST_F(MainWindowLooks, ListsAreReportViewsWithFullRowSelectionAndNoGridSortOrEditing) {
  for (OrderListView* list : {window->超级列表框1, window->超级列表框2}) {
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list->showGrid());
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(list->horizontalHeader()->isHidden());
    EXPECT_TRUE(list->verticalHeader()->isHidden());
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(206, 232, 255));
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(Qt::black));
  }
  EXPECT_EQ(window->超级列表框1->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(window->超级列表框2->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(MainWindowLooks, StatusBarHasTwoPartsAndNoProgressAtStart) {
  StatusBarWidget* bar = window->状态条1;
  EXPECT_EQ(bar->Part(0)->text(), Q(txt::kStatusPart0));
  EXPECT_EQ(bar->Part(0)->width(), 60);
  EXPECT_TRUE(bar->Part(1)->text().isEmpty());
  EXPECT_TRUE(bar->Progress()->isHidden());
}

TEST_F(MainWindowLooks, MenuIsAPopUpWithItsItemsAndNeverAMenuBar) {
  EXPECT_EQ(window->findChild<QMenuBar*>(), nullptr);
  const QList<QAction*> actions = window->系统->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), Q(txt::kMenuCopyOrderNumber));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), Q(txt::kMenuRateSelected));
  EXPECT_FALSE(window->系统->isVisible());
}

// Index of a widget among its siblings: higher is drawn on top.
int StackPlace(QWidget* w) { return static_cast<int>(w->parentWidget()->children().indexOf(w)); }

TEST_F(MainWindowLooks, BrowserGoesAboveOrBelowTheListsAndStaysBelowTheChrome) {
  QWidget* browser = window->超文本浏览框1->View();
  const QRect placed = browser->geometry();
  window->超文本浏览框1->RaiseToTop();
  EXPECT_GT(StackPlace(browser), StackPlace(window->超级列表框1));
  EXPECT_GT(StackPlace(browser), StackPlace(window->超级列表框2));
  EXPECT_GT(StackPlace(window->外形框1), StackPlace(browser));
  EXPECT_GT(StackPlace(window->状态条1), StackPlace(browser));
  window->超文本浏览框1->LowerToBottom();
  EXPECT_LT(StackPlace(browser), StackPlace(window->超级列表框1));
  EXPECT_LT(StackPlace(browser), StackPlace(window->超级列表框2));
  EXPECT_EQ(browser->geometry(), placed) << "only restacked, not moved";
}

TEST(ConfigWindowLooks, IsAFixedDialogWithItsTitleAndNoMaximiseBox) {
  ConfigWindowModel model;
  ConfigDialog dialog(model, nullptr);
  EXPECT_EQ(dialog.windowTitle(), Q(txt::kConfigTitle));
  EXPECT_EQ(dialog.size(), QSize(389, 469));
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(ConfigWindowLooks, EachCaptionStandsBesideTheBoxItNamesAndIsShownWhole) {
  ConfigWindowModel model;
  ConfigDialog dialog(model, nullptr);
  enum class Where { kLeftOnItsLine, kAbove, kRightOnItsLine };
  struct Case {
    std::string_view caption;
    QWidget* box;
    Where where;
    const char* why;
  };
  const Case cases[] = {
      {txt::kLabelOrderNumber, dialog.编辑框1, Where::kLeftOnItsLine, "the order number to look up"},
      {txt::kLabelContent, dialog.编辑框2, Where::kAbove, "the preset review's text"},
      {txt::kLabelGoodReview, dialog.编辑框3, Where::kAbove, "the general good review"},
      {txt::kLabelBadReview, dialog.编辑框4, Where::kAbove, "the general bad review"},
      {txt::kLabelAutoRateDays, dialog.编辑框5, Where::kLeftOnItsLine, "the threshold's name, then its days"},
      {txt::kLabelAutoRateNote, dialog.编辑框5, Where::kRightOnItsLine, "the unit and what the threshold does"},
  };
  for (const Case& c : cases) {
    QLabel* label = Showing<QLabel>(dialog, c.caption);
    ASSERT_NE(label, nullptr) << c.why;
    const QRect text = InWindow(label, dialog);
    const QRect box = InWindow(c.box, dialog);
    const bool onItsLine = text.center().y() >= box.top() && text.center().y() <= box.bottom();
    switch (c.where) {
      case Where::kLeftOnItsLine:
        EXPECT_TRUE(onItsLine && text.right() < box.left()) << c.why;
        break;
      case Where::kRightOnItsLine:
        EXPECT_TRUE(onItsLine && text.left() > box.right()) << c.why;
        break;
      case Where::kAbove:
        EXPECT_LT(text.center().y(), box.top()) << c.why;
        EXPECT_TRUE(text.left() >= box.left() && text.right() <= box.right()) << c.why;
        break;
    }
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
        << c.why << ": the caption is cut";
  }
  EXPECT_EQ(dialog.分组框1->title(), Q(txt::kGroupPresets));
  EXPECT_TRUE(dialog.分组框2->title().isEmpty()) << "the review boxes' group has no caption";
}

// Every control lies within the group or window it stands in, so that none is cut off at an edge.
TEST(ConfigWindowLooks, NoControlReachesBeyondItsGroupOrTheWindow) {
  ConfigWindowModel model;
  ConfigDialog dialog(model, nullptr);
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    QWidget* parent = w->parentWidget();
    if (parent != &dialog && parent != dialog.分组框1 && parent != dialog.分组框2) continue;
    EXPECT_TRUE(parent->rect().contains(w->geometry())) << w->objectName().toStdString();
  }
}

TEST(ConfigWindowLooks, EachButtonSitsBelowWhatItActsOnAndClicksItsOwnHandler) {
  ConfigWindowModel model;
  ConfigDialog dialog(model, nullptr);
  std::vector<std::string> clicked;
  dialog.SetHandlers({[&] { clicked.push_back("store settings"); }, [&] { clicked.push_back("store preset"); },
                      [&] { clicked.push_back("find"); }});
  dialog.show();
  struct Case {
    std::string_view caption;
    QWidget* actsOn;
    bool onItsLine;  // false: below it
    const char* handler;
    const char* why;
  };
  const Case cases[] = {
      {txt::kButtonFind, dialog.编辑框1, true, "find", "looks up the order number typed beside it"},
      {txt::kButtonStorePreset, dialog.编辑框1, true, "store preset", "stores the preset of that order"},
      {txt::kButtonStoreSettings, dialog.分组框2, false, "store settings", "stores the reviews and the days"},
      {txt::kButtonStoreSettings, dialog.编辑框5, false, "store settings", "the days box too: the last line"},
  };
  for (const Case& c : cases) {
    QPushButton* button = Showing<QPushButton>(dialog, c.caption);
    ASSERT_NE(button, nullptr) << c.why;
    const QRect at = InWindow(button, dialog);
    const QRect target = InWindow(c.actsOn, dialog);
    if (c.onItsLine) {
      EXPECT_TRUE(at.center().y() >= target.top() && at.center().y() <= target.bottom() && at.left() > target.right())
          << c.why;
    } else {
      EXPECT_GT(at.top(), target.bottom()) << c.why;
    }
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << c.why << ": the caption is cut";
    clicked.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked, std::vector<std::string>{c.handler}) << c.why;
  }
}

TEST(SecondaryWindowLooks, IsAFixedVelkaroWindowWithoutMaximiseBoxShowingItsBrowser) {
  QWebEngineProfile profile;
  {
    SecondaryWindow window(nullptr, &profile, {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velkaro"));
    EXPECT_EQ(window.size(), QSize(1004, 675));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.超文本浏览框2->View()->geometry(), QRect(-144, -152, 1144, 800));
    EXPECT_FALSE(window.超文本浏览框2->View()->isHidden());
  }
}

}  // namespace
}  // namespace rovanta
