/*
 * Builds the fixed-size, frameless main window and ties its widgets to a MainWindowModel. State
 * flows from the model to the widgets: the Bind methods subscribe refreshes that copy a model
 * object's state into its widget. User input flows the other way, through the callbacks given to
 * SetHandlers. The title strip moves the window, which has no system title bar to drag. The
 * constructor's order matters: it settles the stacking, the status bar watches a list that must
 * exist by then, and placing needs every control.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEngineView>
#include <QWindow>

#include "app/control_layout.h"
#include "app/order_list_view.h"
#include "app/pictures.h"
#include "app/qt_text.h"
#include "app/status_bar_widget.h"
#include "app/super_button_widget.h"
#include "app/web_browser.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

const QColor kWindowBackground(128, 128, 255);
const QColor kStripBackground(72, 72, 200);

// A plain child widget lets its parent show through; auto-fill makes Qt paint the palette's Window
// colour behind it.
void SetBackground(QWidget* w, const QColor& colour) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
}

}  // namespace

TitleStrip::TitleStrip(QWidget* parent) : QFrame(parent) {}

void TitleStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  event->accept();
  // Told before the move begins, as the system may take over the mouse from there on.
  if (onDragPressed) onDragPressed();
  QWindow* handle = window()->windowHandle();
  // The window system does the move where it can; startSystemMove returns false where it cannot,
  // and mouseMoveEvent then moves the window by hand.
  manualDrag_ = !(handle && handle->startSystemMove());
  if (manualDrag_) grabOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TitleStrip::mouseMoveEvent(QMouseEvent* event) {
  if (manualDrag_ && (event->buttons() & Qt::LeftButton)) {
    // Keeps the grabbed point under the pointer. Pressed at (500, 300) with the window at (400,
    // 280), the offset is (100, 20); a pointer at (510, 305) then puts the window at (410, 285).
    window()->move(event->globalPosition().toPoint() - grabOffset_);
    event->accept();
    return;
  }
  QFrame::mouseMoveEvent(event);
}

void TitleStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) manualDrag_ = false;
  QFrame::mouseReleaseEvent(event);
}

// `model` is held by reference and must outlive the window.
MainWindow::MainWindow(MainWindowModel& model, QWebEngineProfile* profile, QList<QSslCertificate> trustedCas,
                       const std::string& startUrl)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), model_(model) {
  setObjectName(QStringLiteral("Rovanta"));
  setFixedSize(kWidth, kHeight);
  SetBackground(this, kWindowBackground);

  // Creation order is the stacking order; the browser then goes below the title strip and the
  // status bar, which stay on top of it whatever its place among the lists.
  超文本浏览框1 = new WebBrowser(this, profile, std::move(trustedCas));
  CreateTitleStrip();
  CreateLists();
  状态条1 = new StatusBarWidget(model_.状态条1, this);
  状态条1->WatchProgressOf(超级列表框1->ListModel());
  NameAndPlaceControls();

  // Raising the browser would cover the strip and the status bar as well, so both are put back on
  // top each time.
  超文本浏览框1->SetAfterRaise([this] {
    外形框1->raise();
    状态条1->raise();
  });
  超文本浏览框1->View()->lower();
  CreateMenu();

  BindWindow();
  BindLabel(标签1, model_.标签1);
  BindLabel(透明标签1, model_.透明标签1);
  BindLabel(透明标签2, model_.透明标签2);
  BindPicture(图片框1, model_.图片框1);
  BindPicture(画板1, model_.画板1);

  // Last, so that the page starts loading into a window already placed and bound.
  超文本浏览框1->StartLoad(startUrl);
}

void MainWindow::CreateTitleStrip() {
  外形框1 = new TitleStrip(this);
  SetBackground(外形框1, kStripBackground);
  // The labels made below as children of the strip inherit this white text.
  QPalette strip = 外形框1->palette();
  strip.setColor(QPalette::WindowText, Qt::white);
  外形框1->setPalette(strip);

  图片框1 = new QLabel(外形框1);
  图片框1->setScaledContents(true);
  图片框1->setPixmap(BuiltInPicture(48));

  标签1 = new QLabel(外形框1);
  标签1->setTextFormat(Qt::PlainText);
  QFont titleFont = 标签1->font();
  titleFont.setPixelSize(20);
  titleFont.setBold(true);
  标签1->setFont(titleFont);

  画板1 = new QLabel(外形框1);
  画板1->setScaledContents(true);
  画板1->hide();

  超级按钮3 = new SuperButtonWidget(model_.超级按钮3, kStripBackground, 外形框1);
  超级按钮2 = new SuperButtonWidget(model_.超级按钮2, kStripBackground, 外形框1);
  超级按钮1 = new SuperButtonWidget(model_.超级按钮1, kStripBackground, 外形框1);
  超级按钮3->setAccessibleName(ToQString(Local(txt::kButtonConfig)));
  超级按钮2->setAccessibleName(ToQString(Local(txt::kButtonMinimiseName)));
  超级按钮1->setAccessibleName(ToQString(Local(txt::kButtonCloseName)));
}

void MainWindow::CreateLists() {
  auto heading = [this] {
    auto* label = new QLabel(this);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setBold(true);
    label->setFont(f);
    return label;
  };
  // Made before the lists, so the lists lie above them where they overlap: a heading reaches down
  // to y = 104, while the lists begin at 97.
  透明标签1 = heading();
  透明标签2 = heading();

  constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
  constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
  超级列表框1 = new OrderListView(model_.超级列表框1, {{110, kLeft}, {150, kLeft}, {130, kLeft}, {60, kCentre}}, 2, this);
  超级列表框2 = new OrderListView(model_.超级列表框2, {{120, kLeft}, {150, kLeft}, {90, kLeft}}, -1, this);
  // A screen reader names each list after the heading above it.
  超级列表框1->setAccessibleName(ToQString(Local(txt::kList1Heading)));
  超级列表框2->setAccessibleName(ToQString(Local(txt::kList2Heading)));
}

// Places count from each control's parent, so those of the strip's children are relative to the
// strip. The browser starts at (-256, -52): its left 256 and top 52 pixels fall outside the window
// and are cut off.
void MainWindow::NameAndPlaceControls() {
  NameAndPlace({
      {超文本浏览框1->View(), "超文本浏览框1", {-256, -52, 1200, 1080}},
      {外形框1, "外形框1", {0, 0, 925, 64}},
      {图片框1, "图片框1", {8, 8, 48, 48}},
      {标签1, "标签1", {64, 16, 288, 32}},
      {画板1, "画板1", {672, 0, 32, 32}},
      {超级按钮3, "超级按钮3", {720, 1, 48, 28}},
      {超级按钮2, "超级按钮2", {784, 1, 48, 28}},
      {超级按钮1, "超级按钮1", {848, 1, 72, 28}},
      {透明标签1, "透明标签1", {16, 64, 100, 40}},
      {透明标签2, "透明标签2", {517, 64, 100, 40}},
      {超级列表框1, "超级列表框1", {16, 97, 486, 508}},
      {超级列表框2, "超级列表框2", {516, 97, 392, 508}},
      // A status bar sits at the bottom edge of its window whatever place it is given.
      {状态条1, "状态条1", {0, kHeight - 20, 925, 20}},
  });
}

void MainWindow::CreateMenu() {
  // The menu 系统 is only ever a pop-up: there is no menu bar.
  系统 = new QMenu(QString::fromUtf8("系统"), this);
  系统->setObjectName(QStringLiteral("系统"));
  复制订单号 = 系统->addAction(ToQString(Local(txt::kMenuCopyOrderNumber)));
  复制订单号->setObjectName(QStringLiteral("复制订单号"));
  系统->addSeparator();
  评价选中订单 = 系统->addAction(ToQString(Local(txt::kMenuRateSelected)));
  评价选中订单->setObjectName(QStringLiteral("评价选中订单"));
}

// subscriptions_ goes before QWidget's destructor deletes the child widgets, so no refresh reaches
// a deleted label.
MainWindow::~MainWindow() = default;

// Only title and icon are set at once. Visibility waits for the model's first notice, so building
// the window does not show it.
void MainWindow::BindWindow() {
  auto refresh = [this] {
    setWindowTitle(ToQString(model_.window.Title()));
    const QIcon icon = IconFromBytes(model_.window.IconBytes());
    setWindowIcon(icon.isNull() ? BuiltInIcon() : icon);
    // Acts only on a difference; otherwise a mere change of title would raise the window over
    // others.
    if (model_.window.IsVisible() != isVisible()) {
      if (model_.window.IsVisible()) {
        show();
        raise();
      } else {
        hide();
      }
    }
    // Requests are a running count, not a state. Going from 2 to 3 minimises once; later notices
    // find 3 already seen and leave a restored window alone.
    if (model_.window.MinimiseRequests() != minimisesSeen_) {
      minimisesSeen_ = model_.window.MinimiseRequests();
      showMinimized();
    }
  };
  setWindowTitle(ToQString(model_.window.Title()));
  setWindowIcon(BuiltInIcon());
  subscriptions_.push_back(model_.window.Subscribe(refresh));
}

void MainWindow::BindLabel(QLabel* widget, Label& label) {
  auto refresh = [widget, &label] {
    widget->setText(ToQString(label.Caption()));
    widget->setVisible(label.IsVisible());
  };
  // Run once by hand, so that the label starts with the model's present text and visibility.
  refresh();
  subscriptions_.push_back(label.Subscribe(refresh));
}

void MainWindow::BindPicture(QLabel* widget, PictureHolder& picture) {
  // The built-in picture shows until a picture is given; an empty or unreadable one shows none.
  subscriptions_.push_back(
      picture.Subscribe([widget, &picture] { widget->setPixmap(PixmapFromBytes(picture.Picture())); }));
}

void MainWindow::SetHandlers(MainWindowHandlers handlers) {
  handlers_ = std::move(handlers);
  // Looks the handler up at each press, while the buttons and lists below are given their own
  // callbacks. A later call replaces them all.
  外形框1->onDragPressed = [this] {
    if (handlers_.dragHandlePressed) handlers_.dragHandlePressed();
  };
  超级按钮1->SetHandlers({handlers_.button1Pressed, handlers_.button1Released, handlers_.button1Clicked});
  超级按钮2->SetHandlers({handlers_.button2Pressed, handlers_.button2Released, handlers_.button2Clicked});
  超级按钮3->SetHandlers({nullptr, nullptr, handlers_.button3Clicked});
  超级列表框1->SetDoubleClickHandler(handlers_.list1DoubleClicked);
  超级列表框1->SetContextMenuHandler(handlers_.list1ContextMenu);
  超级列表框2->SetDoubleClickHandler(handlers_.list2DoubleClicked);
  超级列表框2->SetContextMenuHandler(handlers_.list2ContextMenu);
}

void MainWindow::CentreOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The available area leaves out taskbars and docks, and its centre is in desktop coordinates, so
  // this also works on a second screen.
  const QRect area = screen->availableGeometry();
  move(area.center() - QPoint(kWidth / 2, kHeight / 2));
}

// The handler is told of the close but cannot refuse it: it gets no event to ignore.
void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (handlers_.closed) handlers_.closed();
}

}  // namespace rovanta
