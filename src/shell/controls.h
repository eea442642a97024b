#pragma once
// GUI-free models of the simple controls. Texts are local (code page 936) texts.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/notifier.h"

namespace rovanta {

class Label : public Notifier {
 public:
  explicit Label(std::string caption = {}, bool visible = true) : caption_(std::move(caption)), visible_(visible) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); Notify(); }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; Notify(); }

 private:
  std::string caption_;
  bool visible_;
};

// Colours are values 0x00BBGGRR, red in the lowest byte.
class SuperButton : public Notifier {
 public:
  SuperButton(std::string caption, uint32_t hoverBackground, bool enabled = true)
      : caption_(std::move(caption)), hoverBackground_(hoverBackground), enabled_(enabled) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); Notify(); }
  uint32_t HoverBackground() const { return hoverBackground_; }
  void SetHoverBackground(uint32_t colour) { hoverBackground_ = colour; Notify(); }
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; Notify(); }

 private:
  std::string caption_;
  uint32_t hoverBackground_;
  bool enabled_;
};

// A picture held as the bytes of an image file (or empty).
class PictureHolder : public Notifier {
 public:
  const std::string& Picture() const { return bytes_; }
  void SetPicture(std::string bytes) { bytes_ = std::move(bytes); Notify(); }

 private:
  std::string bytes_;
};

// Interval in ms; 0 stops. Setting any other interval restarts the count from that moment.
class Timer : public Notifier {
 public:
  int Interval() const { return interval_; }
  void SetInterval(int ms) { interval_ = ms; ++restarts_; Notify(); }
  // How many times SetInterval was called; lets a binding notice a restart with the same value.
  uint64_t Restarts() const { return restarts_; }

 private:
  int interval_ = 0;
  uint64_t restarts_ = 0;
};

class StatusBar : public Notifier {
 public:
  StatusBar(std::string part0, size_t parts = 2) : parts_(parts), toolTips_(parts) { parts_[0] = std::move(part0); }
  const std::string& Text(size_t part) const { return parts_.at(part); }
  // A new text of a part clears its tooltip.
  void SetText(size_t part, std::string text) {
    parts_.at(part) = std::move(text);
    toolTips_.at(part).clear();
    Notify();
  }
  // A line of detail behind a part's text (the requester's own account of a failure), shown when
  // the pointer rests on it.
  const std::string& ToolTip(size_t part) const { return toolTips_.at(part); }
  void SetToolTip(size_t part, std::string tip) {
    toolTips_.at(part) = std::move(tip);
    Notify();
  }
  size_t PartCount() const { return parts_.size(); }
  // The tooltip over the whole bar. A change of it is no change of the texts: it goes to the
  // listeners of SubscribeToTip only.
  const std::string& Tip() const { return tip_.text; }
  void SetTip(std::string tip) { tip_.Set(std::move(tip)); }
  [[nodiscard]] Subscription SubscribeToTip(std::function<void()> listener) {
    return tip_.Subscribe(std::move(listener));
  }

  // A count shown beside part 1 while a long command runs ("k of n"); a maximum of 0 hides it.
  void SetProgress(int value, int maximum) {
    progressValue_ = value;
    progressMaximum_ = maximum;
    Notify();
  }
  void ClearProgress() { SetProgress(0, 0); }
  bool HasProgress() const { return progressMaximum_ > 0; }
  int ProgressValue() const { return progressValue_; }
  int ProgressMaximum() const { return progressMaximum_; }

  // Whether the deadline reader is at work; while it is, and no count of the above is set, the
  // bar beside part 1 counts the orders whose deal time has been read. A change of it is no
  // change of the texts: it goes to the listeners of SubscribeToReader only.
  void SetDeadlineReaderRunning(bool running) { reader_.Set(running); }
  bool DeadlineReaderRunning() const { return reader_.running; }
  [[nodiscard]] Subscription SubscribeToReader(std::function<void()> listener) {
    return reader_.Subscribe(std::move(listener));
  }

 private:
  struct ReaderState : Notifier {
    void Set(bool now) {
      if (running == now) return;
      running = now;
      Notify();
    }
    bool running = false;
  };

  struct TipState : Notifier {
    void Set(std::string now) {
      if (now == text) return;
      text = std::move(now);
      Notify();
    }
    std::string text;
  };

  std::vector<std::string> parts_;
  std::vector<std::string> toolTips_;
  TipState tip_;
  int progressValue_ = 0;
  int progressMaximum_ = 0;
  ReaderState reader_;
};

struct Balloon {
  std::string title;
  std::string text;
  int kind = 1;  // 0..3; anything else counts as 1
  int timeoutMs = 0;
};

class TrayIcon : public Notifier {
 public:
  explicit TrayIcon(std::string tip) : tip_(std::move(tip)) {}
  const std::string& Tip() const { return tip_; }
  void SetTip(std::string tip) { tip_ = std::move(tip); Notify(); }
  const std::string& IconBytes() const { return icon_; }
  void SetIconBytes(std::string icon) { icon_ = std::move(icon); Notify(); }
  void ShowBalloon(Balloon balloon) {
    if (balloon.kind < 0 || balloon.kind > 3) balloon.kind = 1;
    balloon_ = std::move(balloon);
    ++balloons_;
    Notify();
  }
  const Balloon& LastBalloon() const { return balloon_; }
  int BalloonCount() const { return balloons_; }
  // Whether the desktop shows the icon: it may have no tray, or lose it while the program runs.
  // The platform's binding keeps this current.
  bool IsShown() const { return shown_; }
  void SetShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    Notify();
  }

 private:
  std::string tip_;
  std::string icon_;
  Balloon balloon_;
  int balloons_ = 0;
  bool shown_ = true;
};

class WindowState : public Notifier {
 public:
  explicit WindowState(std::string title, bool visible = true) : title_(std::move(title)), visible_(visible) {}
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); Notify(); }
  const std::string& IconBytes() const { return icon_; }
  void SetIconBytes(std::string icon) { icon_ = std::move(icon); Notify(); }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; Notify(); }
  // Minimised to the task bar, from where the window system brings it back; counts requests.
  void Minimise() { ++minimiseRequests_; Notify(); }
  int MinimiseRequests() const { return minimiseRequests_; }

 private:
  std::string title_;
  std::string icon_;
  bool visible_;
  int minimiseRequests_ = 0;
};

}  // namespace rovanta
