#pragma once
// The end of an operation that reports to the seller: done, or failed with its reason. One shape
// for the file writes, the account's files, the INI writes and the history, so that a caller
// never has to know which of several conventions a function follows.
//
// The reason has two parts, both optional: the errno value of the step that failed (or one of the
// program's own negative codes, such as kNameUnusable for an account name that cannot name a
// file), and a text in the seller's words (local text) where the operation has one to give.
#include <string>
#include <utility>

namespace rovanta {

class [[nodiscard]] Outcome {
 public:
  // Done.
  Outcome() = default;
  [[nodiscard]] static Outcome Done() { return Outcome(); }
  // Failed: `error` is the errno value (or a negative code of the program's own), `reason` the
  // seller's words for it; either may be left out, never both (a failure without a cause reads as
  // error -1 rather than as success).
  [[nodiscard]] static Outcome Failed(int error, std::string reason = {}) {
    Outcome o;
    o.failed_ = true;
    o.error_ = error == 0 && reason.empty() ? -1 : error;
    o.reason_ = std::move(reason);
    return o;
  }
  [[nodiscard]] static Outcome Failed(std::string reason) { return Failed(0, std::move(reason)); }

  [[nodiscard]] bool Ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  // 0 when done, or when the failure has only a text.
  [[nodiscard]] int Error() const { return error_; }
  // Empty when done, or when the failure has only an errno value.
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 private:
  bool failed_ = false;
  int error_ = 0;
  std::string reason_;
};

}  // namespace rovanta
