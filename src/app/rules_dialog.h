#pragma once
// The window "评价规则": a normal (not modal) window bound to RulesWindowModel. Above, the
// threshold and the refresh interval with "保存"; then the held buyers and the pool side by side;
// below, the preview table (时间, 订单号, 买家, 操作, 原因).
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "config/rules_window.h"

namespace rovanta {

class RulesDialog : public QWidget {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<void()> saveClicked;
    std::function<void()> addHeldClicked;
    std::function<void()> removeHeldClicked;
    std::function<void(int row)> heldRowChosen;
    std::function<void(int row)> poolRowChosen;
    std::function<void()> addPoolClicked;
    std::function<void()> editPoolClicked;
    std::function<void()> removePoolClicked;
    std::function<void(int by)> movePoolClicked;
    std::function<void()> closed;
  };

  explicit RulesDialog(RulesWindowModel& model, QWidget* parent = nullptr);
  ~RulesDialog() override;
  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

  QLineEdit* threshold;
  QLineEdit* refreshInterval;
  QPushButton* save;
  QLabel* saveLine;
  QListWidget* heldBuyers;
  QLineEdit* heldBuyerName;
  QPushButton* addHeld;
  QPushButton* removeHeld;
  QLabel* heldLine;
  QListWidget* pool;
  QLabel* poolEmpty;
  QPlainTextEdit* poolText;
  QPushButton* addPool;
  QPushButton* editPool;
  QPushButton* removePool;
  QPushButton* poolUp;
  QPushButton* poolDown;
  QLabel* poolLine;
  QTableWidget* preview;
  QLabel* nothingPlanned;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void Bind();
  void Bind(QLabel* widget, Label& line);
  void Bind(QListWidget* widget, TextList& list, std::function<void(int)> Handlers::*chosen);
  void ShowPreview();

  RulesWindowModel& model_;
  Handlers handlers_;
  std::vector<Subscription> subscriptions_;  // last: detach before the widgets go
};

}  // namespace rovanta
