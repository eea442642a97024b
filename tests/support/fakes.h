#pragma once
// Test doubles for the services only a running application has.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser.h"
#include "platform/host.h"

namespace rovanta::test {

// A browser whose address and page the test sets; it records what the handlers ask of it.
class ScriptedBrowser : public Browser {
 public:
  struct ScriptedDocument : Document {
    std::string html;
    std::vector<std::string> clicks;  // ids passed to ClickElementById
    std::string OuterHtml() const override { return html; }
    void ClickElementById(std::string_view id) override { clicks.emplace_back(id); }
  };

  void Navigate(std::string_view url) override { navigations.emplace_back(url); }
  std::string Address() const override { return address; }
  std::shared_ptr<Document> GetDocument() override { return document; }
  void SetVisible(bool v) override { visible = v; calls.push_back(v ? "show" : "hide"); }
  bool IsVisible() const override { return visible; }
  void RaiseToTop() override { calls.push_back("top"); }
  void LowerToBottom() override { calls.push_back("bottom"); }

  // Sets the page: address and HTML of a fresh document.
  void Load(std::string url, std::string html = {}) {
    address = std::move(url);
    document = std::make_shared<ScriptedDocument>();
    document->html = std::move(html);
  }

  std::string address;
  std::shared_ptr<ScriptedDocument> document;
  bool visible = true;
  std::vector<std::string> navigations;
  std::vector<std::string> calls;  // "show", "hide", "top", "bottom" in order
};

// Pending events are whatever the test queued; Pause does not sleep.
class ManualEventLoop : public EventLoop {
 public:
  void ProcessPendingEvents() override { RunPending(); }
  void Pause(int ms) override {
    pauses.push_back(ms);
    RunPending();
  }
  void Post(std::function<void()> event) { pending.push_back(std::move(event)); }

  std::vector<int> pauses;
  std::vector<std::function<void()>> pending;

 private:
  void RunPending() {
    auto now = std::move(pending);
    pending.clear();
    for (auto& e : now) e();
  }
};

// Records the exit instead of ending the test process; throws nothing, so the handler goes on
// unless it returns after ExitNow as it should.
class RecordingProgram : public ProgramControl {
 public:
  void ExitNow(int code) override {
    exits.push_back(code);
    if (onExit) onExit();
  }
  std::vector<int> exits;
  std::function<void()> onExit;  // runs at each ExitNow, as the program's end would
};

class RecordingClipboard : public Clipboard {
 public:
  void SetText(const std::string& t) override { texts.push_back(t); }
  std::vector<std::string> texts;
};

class RecordingWindows : public WindowOpener {
 public:
  void OpenSecondaryWindowModal() override {
    ++secondaryOpened;
    if (whileSecondaryOpen) whileSecondaryOpen();
  }
  void OpenConfigWindowModal() override { ++configOpened; }
  void PopUpSystemMenu() override { ++menusShown; }
  int secondaryOpened = 0;
  int configOpened = 0;
  int menusShown = 0;
  std::function<void()> whileSecondaryOpen;  // runs "inside" the modal window
};

}  // namespace rovanta::test
