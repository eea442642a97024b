#pragma once
// Models tell the widgets bound to them that they changed; the engine never sees a widget.
// A binding holds the Subscription it was given: when the binding goes, its listener goes with
// it, whichever of the model and the widget is destroyed first.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace rovanta {

namespace notifier_detail {
struct Entry {
  std::function<void()> listener;
  bool attached = true;
};
using Entries = std::vector<std::shared_ptr<Entry>>;
}  // namespace notifier_detail

// Detaches its listener when destroyed or reset. Movable, not copyable; an empty one (default
// made, or moved from) detaches nothing. It may outlive its notifier: then it has nothing to do.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      entries_ = std::move(other.entries_);
      entry_ = std::move(other.entry_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (!entry_) return;
    entry_->attached = false;  // a notice running now skips it from here on
    if (auto entries = entries_.lock()) {
      for (auto it = entries->begin(); it != entries->end(); ++it) {
        if (*it == entry_) {
          entries->erase(it);
          break;
        }
      }
    }
    entries_.reset();
    entry_.reset();
  }

 private:
  friend class Notifier;
  Subscription(std::weak_ptr<notifier_detail::Entries> entries, std::shared_ptr<notifier_detail::Entry> entry)
      : entries_(std::move(entries)), entry_(std::move(entry)) {}

  std::weak_ptr<notifier_detail::Entries> entries_;
  std::shared_ptr<notifier_detail::Entry> entry_;
};

class Notifier {
 public:
  Notifier() = default;
  // A copy of a model starts with no listeners: a binding belongs to the model it was made on.
  Notifier(const Notifier&) : Notifier() {}
  Notifier& operator=(const Notifier&) { return *this; }
  ~Notifier() = default;

  // `listener` runs at each change until the returned Subscription goes.
  [[nodiscard]] Subscription Subscribe(std::function<void()> listener) {
    auto entry = std::make_shared<notifier_detail::Entry>();
    entry->listener = std::move(listener);
    entries_->push_back(entry);
    return Subscription(entries_, std::move(entry));
  }

 protected:
  // Listeners may subscribe or detach (their own or others') while a notice runs: the notice
  // goes to those attached when it began and still attached when their turn comes.
  void Notify() const {
    const notifier_detail::Entries snapshot = *entries_;
    for (const auto& entry : snapshot) {
      if (entry->attached) entry->listener();
    }
  }

 private:
  std::shared_ptr<notifier_detail::Entries> entries_ = std::make_shared<notifier_detail::Entries>();
};

}  // namespace rovanta
