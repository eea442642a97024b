#include "app/rules_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/edit_box_binding.h"
#include "app/qt_text.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

QString T(std::string_view utf8Constant) { return ToQString(Local(utf8Constant)); }

QLabel* MakeLine(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// A list's row shows the first line of its text; the whole text is its tooltip.
QString RowText(const std::string& local) {
  const QString all = ShownText(local);
  const qsizetype end = all.indexOf(QLatin1Char('\n'));
  return end < 0 ? all : all.left(end) + QStringLiteral(" …");
}

QString WhenText(const DateTime& t) {
  return QString::asprintf("%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}

}  // namespace

RulesDialog::RulesDialog(RulesWindowModel& model, QWidget* parent) : QWidget(parent, Qt::Window), model_(model) {
  setObjectName(QStringLiteral("评价规则"));
  setWindowTitle(ToQString(model_.window.Title()));
  setAttribute(Qt::WA_DeleteOnClose, false);
  CreateControls();
  Bind();
  resize(820, 640);
}

RulesDialog::~RulesDialog() = default;

void RulesDialog::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && handlers_.closed) handlers_.closed();
}

void RulesDialog::CreateControls() {
  auto* layout = new QVBoxLayout(this);

  auto* settings = new QHBoxLayout();
  auto* thresholdCaption = new QLabel(T(txt::kRulesThreshold), this);
  threshold = new QLineEdit(this);
  threshold->setObjectName(QStringLiteral("自动评价时间"));
  threshold->setMaximumWidth(60);
  thresholdCaption->setBuddy(threshold);
  auto* refreshCaption = new QLabel(T(txt::kRulesRefresh), this);
  refreshInterval = new QLineEdit(this);
  refreshInterval->setObjectName(QStringLiteral("刷新间隔"));
  refreshInterval->setMaximumWidth(70);
  refreshCaption->setBuddy(refreshInterval);
  save = new QPushButton(T(txt::kRulesSave), this);
  settings->addWidget(thresholdCaption);
  settings->addWidget(threshold);
  settings->addSpacing(16);
  settings->addWidget(refreshCaption);
  settings->addWidget(refreshInterval);
  settings->addSpacing(16);
  settings->addWidget(save);
  settings->addStretch(1);
  layout->addLayout(settings);
  saveLine = MakeLine(this);
  layout->addWidget(saveLine);

  auto* lists = new QHBoxLayout();
  auto* heldGroup = new QGroupBox(T(txt::kRulesHeldBuyers), this);
  auto* held = new QGridLayout(heldGroup);
  heldBuyers = new QListWidget(heldGroup);
  heldBuyers->setObjectName(QStringLiteral("保留买家"));
  heldBuyers->setMaximumHeight(heldBuyers->fontMetrics().height() * 8);
  heldBuyerName = new QLineEdit(heldGroup);
  addHeld = new QPushButton(T(txt::kRulesAdd), heldGroup);
  removeHeld = new QPushButton(T(txt::kRulesRemove), heldGroup);
  heldLine = MakeLine(heldGroup);
  held->addWidget(heldBuyers, 0, 0, 1, 3);
  held->addWidget(heldBuyerName, 1, 0);
  held->addWidget(addHeld, 1, 1);
  held->addWidget(removeHeld, 1, 2);
  held->addWidget(heldLine, 2, 0, 1, 3);
  lists->addWidget(heldGroup, 2);

  auto* poolGroup = new QGroupBox(T(txt::kRulesPool), this);
  auto* poolLayout = new QVBoxLayout(poolGroup);
  pool = new QListWidget(poolGroup);
  pool->setObjectName(QStringLiteral("好评库"));
  pool->setMaximumHeight(pool->fontMetrics().height() * 6);
  poolEmpty = MakeLine(poolGroup);
  poolEmpty->setEnabled(false);  // greyed: the text in use while the pool is empty, not a pool text
  poolText = new QPlainTextEdit(poolGroup);
  poolText->setTabChangesFocus(true);
  poolText->setFixedHeight(poolText->fontMetrics().lineSpacing() * 3 + 12);
  auto* poolButtons = new QHBoxLayout();
  addPool = new QPushButton(T(txt::kRulesAdd), poolGroup);
  editPool = new QPushButton(T(txt::kRulesEdit), poolGroup);
  removePool = new QPushButton(T(txt::kRulesRemove), poolGroup);
  poolUp = new QPushButton(T(txt::kRulesUp), poolGroup);
  poolDown = new QPushButton(T(txt::kRulesDown), poolGroup);
  for (QPushButton* b : {addPool, editPool, removePool, poolUp, poolDown}) poolButtons->addWidget(b);
  poolButtons->addStretch(1);
  poolLine = MakeLine(poolGroup);
  poolLayout->addWidget(pool, 1);
  poolLayout->addWidget(poolEmpty);
  poolLayout->addWidget(poolText);
  poolLayout->addLayout(poolButtons);
  poolLayout->addWidget(poolLine);
  lists->addWidget(poolGroup, 3);
  layout->addLayout(lists);

  auto* previewGroup = new QGroupBox(T(txt::kRulesPreview), this);
  auto* previewLayout = new QVBoxLayout(previewGroup);
  preview = new QTableWidget(0, 5, previewGroup);
  preview->setObjectName(QStringLiteral("预览"));
  preview->setHorizontalHeaderLabels({T(txt::kRulesColumnWhen), T(txt::kRulesColumnOrder), T(txt::kRulesColumnBuyer),
                                      T(txt::kRulesColumnWhat), T(txt::kRulesColumnWhy)});
  preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview->setSelectionBehavior(QAbstractItemView::SelectRows);
  preview->verticalHeader()->setVisible(false);
  preview->verticalHeader()->setDefaultSectionSize(preview->fontMetrics().height() + 8);
  preview->setWordWrap(false);
  preview->horizontalHeader()->setStretchLastSection(false);
  preview->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
  nothingPlanned = MakeLine(previewGroup);
  nothingPlanned->setText(T(txt::kRulesNothingPlanned));
  previewLayout->addWidget(preview, 1);
  previewLayout->addWidget(nothingPlanned);
  layout->addWidget(previewGroup, 1);
}

void RulesDialog::Bind(QLabel* widget, Label& line) {
  auto show = [widget, &line] {
    widget->setText(ToQString(line.Caption()));
    widget->setVisible(line.IsVisible() && !line.Caption().empty());
  };
  show();
  subscriptions_.push_back(line.Subscribe(show));
}

void RulesDialog::Bind(QListWidget* widget, TextList& list, std::function<void(int)> Handlers::*chosen) {
  auto show = [widget, &list] {
    const QSignalBlocker quiet(widget);
    widget->clear();
    for (const std::string& item : list.Items()) {
      auto* row = new QListWidgetItem(RowText(item), widget);
      row->setToolTip(ShownText(item));
    }
    widget->setCurrentRow(list.CurrentRow());
  };
  show();
  subscriptions_.push_back(list.Subscribe(show));
  connect(widget, &QListWidget::currentRowChanged, this, [this, chosen](int row) {
    if (handlers_.*chosen) (handlers_.*chosen)(row);
  });
}

void RulesDialog::ShowPreview() {
  const std::vector<RulesPreviewEntry>& entries = model_.preview.Entries();
  preview->setRowCount(static_cast<int>(entries.size()));
  for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
    const RulesPreviewEntry& e = entries[static_cast<size_t>(r)];
    const QString cells[] = {WhenText(e.when), ToQString(e.number), ToQString(e.buyer), ShownText(e.what),
                             ToQString(e.why)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);
      preview->setItem(r, c, item);
    }
  }
  for (int c : {0, 1, 2, 4}) preview->resizeColumnToContents(c);
  nothingPlanned->setVisible(entries.empty());
}

void RulesDialog::Bind() {
  subscriptions_.push_back(BindEditBox(this, threshold, model_.threshold));
  subscriptions_.push_back(BindEditBox(this, refreshInterval, model_.refreshInterval));
  subscriptions_.push_back(BindEditBox(this, heldBuyerName, model_.heldBuyerName));
  subscriptions_.push_back(BindEditBox(this, poolText, model_.poolText));
  Bind(saveLine, model_.saveLine);
  Bind(heldLine, model_.heldLine);
  Bind(poolLine, model_.poolLine);
  Bind(poolEmpty, model_.poolEmpty);
  Bind(heldBuyers, model_.heldBuyers, &Handlers::heldRowChosen);
  Bind(pool, model_.pool, &Handlers::poolRowChosen);
  ShowPreview();
  subscriptions_.push_back(model_.preview.Subscribe([this] { ShowPreview(); }));
  subscriptions_.push_back(model_.window.Subscribe([this] { setWindowTitle(ToQString(model_.window.Title())); }));

  auto click = [this](QPushButton* button, std::function<void()> Handlers::*handler) {
    connect(button, &QPushButton::clicked, this, [this, handler] {
      if (handlers_.*handler) (handlers_.*handler)();
    });
  };
  click(save, &Handlers::saveClicked);
  click(addHeld, &Handlers::addHeldClicked);
  click(removeHeld, &Handlers::removeHeldClicked);
  click(addPool, &Handlers::addPoolClicked);
  click(editPool, &Handlers::editPoolClicked);
  click(removePool, &Handlers::removePoolClicked);
  connect(poolUp, &QPushButton::clicked, this, [this] {
    if (handlers_.movePoolClicked) handlers_.movePoolClicked(-1);
  });
  connect(poolDown, &QPushButton::clicked, this, [this] {
    if (handlers_.movePoolClicked) handlers_.movePoolClicked(1);
  });
}

}  // namespace rovanta
