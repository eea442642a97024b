#pragma once
// Models tell the widgets bound to them that they changed; the engine never sees a widget.
#include <functional>
#include <vector>

namespace rovanta {

class Notifier {
 public:
  void Subscribe(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

 protected:
  void Notify() const {
    for (const auto& listener : listeners_) listener();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace rovanta
