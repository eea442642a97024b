#include "app/config_dialog.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <algorithm>

#include "app/control_layout.h"
#include "app/edit_box_binding.h"
#include "app/order_cell_delegate.h"
#include "app/qt_text.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

QLabel* MakeLabel(std::string_view caption, QWidget* parent) {
  auto* label = new QLabel(ToQString(Local(caption)), parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* MakeCounter(QWidget* parent) {
  QLabel* label = MakeLabel({}, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  label->setVisible(false);
  return label;
}

// In a review box Tab moves on to the next control, as in every other box; Ctrl+Tab types the
// tab character Tab would have typed.
class TabTyper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!key) return false;
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_Tab || (k->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    event->accept();
    if (event->type() == QEvent::KeyPress) static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\t"));
    return true;
  }
};

QPushButton* MakeButton(std::string_view caption, QWidget* parent) {
  auto* button = new QPushButton(ToQString(Local(caption)), parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

ConfigDialog::ConfigDialog(ConfigWindowModel& model, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      model_(model) {
  setObjectName(QStringLiteral("系统配置"));
  setWindowTitle(ToQString(model_.window.Title()));
  setFixedSize(389, 469);
  setSizeGripEnabled(false);

  CreateControls();
  NameAndPlace({
      {分组框1, "分组框1", {0, 8, 384, 176}},
      {编辑框1, "编辑框1", {48, 22, 120, 28}},
      {编辑框2, "编辑框2", {16, 56, 352, 104}},
      {按钮12, "按钮12", {296, 22, 64, 28}},
      {按钮11, "按钮11", {224, 22, 64, 28}},
      {标签1, "标签1", {8, 24, 40, 24}},
      {标签2, "标签2", {176, 36, 40, 24}},
      {分组框2, "分组框2", {0, 183, 384, 184}},
      {编辑框3, "编辑框3", {16, 36, 176, 132}},
      {编辑框4, "编辑框4", {192, 36, 176, 132}},
      {标签3, "标签3", {76, 10, 56, 24}},
      {标签4, "标签4", {252, 10, 56, 24}},
      {编辑框5, "编辑框5", {88, 376, 24, 24}},
      {按钮13, "按钮13", {151, 403, 80, 32}},
      {标签5, "标签5", {8, 376, 80, 24}},
      {标签6, "标签6", {120, 376, 245, 24}},
      // Two plain lines below the controls, in the window's own palette: where the files are,
      // and why the last change was not saved (empty while nothing failed).
      {filesLocation, "filesLocation", {8, 437, 373, 15}},
      {saveFailure, "saveFailure", {8, 452, 373, 15}},
      // In the free strip between each review box and its group's lower edge.
      {bytes2, "bytes2", {16, 160, 352, 15}},
      {bytes3, "bytes3", {16, 168, 176, 15}},
      {bytes4, "bytes4", {192, 168, 176, 15}},
  });
  // Its place overlaps the top edge of 编辑框2 by a few pixels; the field stays on top.
  标签2->lower();

  Bind(filesLocation, model_.filesLocation);
  Bind(saveFailure, model_.saveFailure);

  Bind(编辑框1, model_.编辑框1);
  Bind(编辑框2, model_.编辑框2);
  Bind(编辑框3, model_.编辑框3);
  Bind(编辑框4, model_.编辑框4);
  Bind(编辑框5, model_.编辑框5);
  BindCounter(bytes2, model_.编辑框2);
  BindCounter(bytes3, model_.编辑框3);
  BindCounter(bytes4, model_.编辑框4);
  // The digit boxes in the lists' face, whose narrow digits let 19 of them fit 编辑框1.
  编辑框1->setFont(OrderListFont());
  编辑框5->setFont(OrderListFont());
  auto* tabs = new TabTyper(this);
  for (QPlainTextEdit* box : {编辑框2, 编辑框3, 编辑框4}) {
    box->setTabChangesFocus(true);
    box->installEventFilter(tabs);
  }
  connect(按钮13, &QPushButton::clicked, this, [this] {
    if (handlers_.button13Clicked) handlers_.button13Clicked();
  });
  connect(按钮12, &QPushButton::clicked, this, [this] {
    if (handlers_.button12Clicked) handlers_.button12Clicked();
  });
  connect(按钮11, &QPushButton::clicked, this, [this] {
    if (handlers_.button11Clicked) handlers_.button11Clicked();
  });
}

// Creation order is the stacking and tab order.
void ConfigDialog::CreateControls() {
  分组框1 = new QGroupBox(ToQString(Local(txt::kGroupPresets)), this);
  编辑框1 = new QLineEdit(分组框1);
  编辑框2 = new QPlainTextEdit(分组框1);
  按钮12 = MakeButton(txt::kButtonStorePreset, 分组框1);
  按钮11 = MakeButton(txt::kButtonFind, 分组框1);
  标签1 = MakeLabel(txt::kLabelOrderNumber, 分组框1);
  标签2 = MakeLabel(txt::kLabelContent, 分组框1);

  分组框2 = new QGroupBox(this);
  编辑框3 = new QPlainTextEdit(分组框2);
  编辑框4 = new QPlainTextEdit(分组框2);
  标签3 = MakeLabel(txt::kLabelGoodReview, 分组框2);
  标签4 = MakeLabel(txt::kLabelBadReview, 分组框2);

  // The caption on the frame's top line, set in from its left end, as a group box's caption goes;
  // the style's own caption sits above the frame and out to its left edge. Both boxes take the
  // same frame.
  const QString frame = QStringLiteral("QGroupBox{border:1px solid palette(mid);border-radius:3px;%1}");
  分组框1->setStyleSheet(frame.arg(QStringLiteral("margin-top:7px;")) +
                        QStringLiteral("QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;"
                                       "left:8px;padding:0 2px;}"));
  分组框2->setStyleSheet(frame.arg(QString()));

  编辑框5 = new QLineEdit(this);
  按钮13 = MakeButton(txt::kButtonStoreSettings, this);
  标签5 = MakeLabel(txt::kLabelAutoRateDays, this);
  标签6 = MakeLabel(txt::kLabelAutoRateNote, this);
  filesLocation = MakeLabel({}, this);
  saveFailure = MakeLabel({}, this);
  bytes2 = MakeCounter(分组框1);
  bytes3 = MakeCounter(分组框2);
  bytes4 = MakeCounter(分组框2);
}

void ConfigDialog::BindCounter(QLabel* counter, EditBox& box) {
  auto show = [counter, &box] {
    const size_t used = box.Text().size();
    const size_t limit = box.MaxBytes();
    counter->setVisible(limit > 0 && used * 5 >= limit * 4);
    counter->setText(ToQString(Local(txt::kByteCount)).arg(used).arg(limit));
  };
  show();
  subscriptions_.push_back(box.Subscribe(show));
}

void ConfigDialog::Bind(QLabel* widget, Label& line) {
  auto show = [widget, &line] {
    const QString text = ToQString(line.Caption());
    widget->setText(text);
    widget->setToolTip(text);  // a long path is cut at the window's edge
  };
  show();
  subscriptions_.push_back(line.Subscribe(show));
}

void ConfigDialog::Bind(QLineEdit* widget, EditBox& box) { subscriptions_.push_back(BindEditBox(this, widget, box)); }

void ConfigDialog::Bind(QPlainTextEdit* widget, EditBox& box) { subscriptions_.push_back(BindEditBox(this, widget, box)); }

}  // namespace rovanta
