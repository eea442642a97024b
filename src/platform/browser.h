#pragma once
// What the handlers need of an embedded browser and its document.
#include <memory>
#include <string>
#include <string_view>

namespace rovanta {

class Document {
 public:
  virtual ~Document() = default;
  // documentElement.outerHTML as a local text.
  virtual std::string OuterHtml() const = 0;
  // getElementById(id).click(); nothing when there is no such element.
  virtual void ClickElementById(std::string_view id) = 0;
};

class Browser {
 public:
  virtual ~Browser() = default;
  virtual void Navigate(std::string_view url) = 0;
  // Setting the address property: same as Navigate.
  virtual void SetAddress(std::string_view url) { Navigate(url); }
  // The current document's address; inside the before-navigation event, the address about to open.
  virtual std::string Address() const = 0;
  // The current page's document, or null when there is none.
  virtual std::shared_ptr<Document> GetDocument() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // z-order among its siblings, without moving, sizing or activating.
  virtual void RaiseToTop() = 0;
  virtual void LowerToBottom() = 0;
};

}  // namespace rovanta
