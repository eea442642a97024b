#pragma once
// What a run keeps about the marketplace session beyond the globals: whether the login is known
// to be gone, the refresh interval of the account,
// and whether a command or window is open that a background refresh must wait for.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/diagnostic_log.h"
#include "text/readings.h"

namespace rovanta {

class LoginState {
 public:
  [[nodiscard]] bool IsLost() const { return lost_; }
  // A request of the tool found the login gone; `cause` says which (a few ASCII words for the
  // diagnostic log). The first report since the login was last restored runs the reaction (stop
  // the timers, tell the seller, show the login page); later ones only confirm it.
  void ReportLost(std::string_view cause = {}) {
    if (lost_) return;
    lost_ = true;
    if (log_) log_->Write("login", std::string("state=lost cause=").append(cause.empty() ? "unknown" : cause));
    if (reaction_) reaction_();
  }
  // The seller has logged in (again).
  void MarkRestored() {
    if (log_) log_->Write("login", lost_ ? "state=restored" : "state=in");
    lost_ = false;
  }
  void SetReaction(std::function<void()> reaction) { reaction_ = std::move(reaction); }
  // Where the changes above are written; null for nowhere. Must outlive this state.
  void SetLog(DiagnosticLog* log) { log_ = log; }

 private:
  bool lost_ = false;
  std::function<void()> reaction_;
  DiagnosticLog* log_ = nullptr;
};

inline constexpr int32_t kDefaultRefreshMinutes = 30;

// A reply that failed or could not be read says nothing about the login by itself; the home page
// is asked, and asked again while that request fails too.
struct LoginDoubt {
  bool pending = false;
  int failedChecks = 0;       // confirming requests without an answer, in a row
  std::string statusBefore;   // part 1 of the status bar before the first "no answer" text
};

// How the last rating posted through the shell's rating path ended, for the command or timer
// that asked (a Rater gives only 1 or 0).
struct RatingEnd {
  enum class Kind {
    kNone,       // nothing told (a rater that does not say)
    kRated,
    kRefused,    // the marketplace answered, without taking the rating
    kTransport,  // no answer: no connection, a time-out, an empty reply
    kLoginLost,
    kClosed,     // the order's rating window has closed: no try can succeed
  };
  Kind kind = Kind::kNone;
  std::string reason;  // a failure in the seller's words (local text), empty otherwise
  std::string detail;  // the requester's own account of it (ASCII), for the log and a tooltip; may be empty
};

// What the tool did, for the tooltips: the last completed reading, the next planned one, and the
// orders the auto-rater rated and failed on today (cleared when the day changes).
struct Activity {
  std::optional<DateTime> lastReading;
  std::optional<DateTime> nextReading;  // unset while the refresh is off
  int day = 0;                          // year * 10000 + month * 100 + day of the sets below
  std::unordered_set<std::string> ratedToday;
  std::unordered_set<std::string> failedToday;  // not rated since
};

// The seller's rating rules beside the threshold, as the account's files held them at login and
// as the rules window changes them: buyers whose orders are never rated automatically, the pool
// of good texts taken in turn, and the place of the next one.
struct RatingRuleState {
  std::set<std::string> heldBuyers;
  std::vector<std::string> goodPool;  // empty: the one good text `GeneralGoodReview`
  size_t goodPoolPlace = 0;
};

struct Session {
  LoginState login;
  LoginDoubt loginDoubt;
  // When the keep-alive and the auto-rater are next due, on the shell's clock; unset before
  // their first start in a login. A reading restarts both timers: one already due then runs at
  // once instead of being pushed back again.
  std::optional<DateTime> keepAliveDue;
  std::optional<DateTime> autoRateDue;
  // Minutes between two readings of the sold orders; 0: no refresh.
  int32_t refreshMinutes = kDefaultRefreshMinutes;
  // Rating commands and modal windows open now; a refresh waits while any is.
  int busy = 0;
  // Readings of the sold orders in a row that ended early; the next try waits the longer.
  int32_t failedReadings = 0;
  // Orders of 超级列表框1 and 超级列表框2 that the last complete reading did not return; a row goes
  // when the next reading misses its order too.
  std::unordered_set<std::string> missedOnce1;
  std::unordered_set<std::string> missedOnce2;
  RatingEnd lastRating;
  // Runs after every reading of the sold orders that came to its last page; may be empty.
  std::function<void()> afterReading;
  // The refresh timer's looks in a row that found the session busy.
  int refreshBusyWaits = 0;
  Activity activity;
  RatingRuleState rules;
  // Listed held orders whose window's near end a balloon has told in this run.
  std::unordered_set<std::string> heldDueTold;
  // A held order's row left the lists unrated after its rating window had closed; may be empty.
  std::function<void(const std::string& number, const std::string& buyer)> heldOrderClosed;
};

// Marks the session busy for its lifetime.
class BusyScope {
 public:
  explicit BusyScope(Session& session) : session_(session) { ++session_.busy; }
  ~BusyScope() { --session_.busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  Session& session_;
};

}  // namespace rovanta
