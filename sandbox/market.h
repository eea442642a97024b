#pragma once
// The marketplace the sandbox plays: sessions, the seeded orders and the ratings posted, the
// pages of every host, the fault switches and the control commands.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"
#include "json.h"
#include "request_log.h"
#include "scenario.h"
#include "seed.h"

namespace sandbox {

inline constexpr std::string_view kDomain = "market.localhost";

struct MarketConfig {
  int port = 0;      // HTTPS, every host but the error host
  int httpPort = 0;  // plain HTTP, the error host
  std::string stateDir;
};

class Market {
 public:
  Market(Seed seed, MarketConfig config);

  // Answers one request (the HTTP servers' handler).
  void Handle(const HttpRequest& req, HttpResponse& res);
  // One control command (standard input or the admin host); a one-line answer. Only the
  // standard-input channel (the test that started the sandbox) is told the seed's password.
  std::string Control(std::string_view line, bool privileged = true);
  // Plays `scenario` as the simulated clock passes its hours; its start becomes the moment the
  // seed's deal times count back from.
  void UseScenario(Scenario scenario);

 private:
  struct ItemRating {
    std::string id, score, content;
  };
  struct Rating {
    std::string order, parentTradeId, time;
    long long epoch = 0;
    std::vector<ItemRating> items;
  };
  struct Order {
    SeedOrder seed;
    std::string dealTime, createTime, payTime;  // local "YYYY-MM-DD HH:MM:SS"
    long long dealEpoch = 0;
    bool sellerRated = false;
    bool hidden = false;  // left out of the sold-items query (hide-order)
    bool ratedElsewhere = false;
    bool expired = false;     // its rating window closed unrated (simulated clock only)
    long long leftAt = 0;     // when it left the query for good (rated, elsewhere, expired)
    std::string leftWhy;
  };
  struct Session {
    std::string t, token;
  };
  struct Fault {
    std::string target, kind, field;
    int ms = 120000;
    long long size = 5LL * 1024 * 1024;
    int status = 500;
    int times = -1;
    int after = 0;  // matching requests let through untouched before the fault starts
  };
  // What a request needs from the state, read under the lock.
  struct Ctx {
    const HttpRequest& req;
    std::string label;  // first label of the Host name ("www", "trade", ...)
    std::map<std::string, std::string> cookies;
    std::string sid;  // valid login session id, empty when logged out
    std::string missingField;
  };

  // hosts and addresses
  std::string Host(std::string_view label) const;  // "trade.market.localhost:PORT"
  std::string Https(std::string_view label, std::string_view pathAndQuery) const;
  std::string ErrorPageUrl() const;

  // routing and sessions (market.cpp)
  static std::string HostLabel(const std::string& host);
  std::string SessionOf(const std::map<std::string, std::string>& cookies) const;
  void Route(Ctx& c, HttpResponse& res);
  static void Redirect(HttpResponse& res, const std::string& location);
  static void Html(HttpResponse& res, std::string body, std::string_view charset);
  void LoginRedirect(HttpResponse& res) const;

  // pages (market_account.cpp)
  void HomePage(Ctx& c, HttpResponse& res);
  void LoginPage(Ctx& c, HttpResponse& res, std::string_view message);
  void LoginPost(Ctx& c, HttpResponse& res);
  void SecurityPage(Ctx& c, HttpResponse& res, std::string_view message);
  void SecurityPost(Ctx& c, HttpResponse& res);
  void ArchivePage(Ctx& c, HttpResponse& res);
  void ErrorPage(Ctx& c, HttpResponse& res);
  void AvatarImage(Ctx& c, HttpResponse& res);
  std::vector<std::string> NewSession();  // Set-Cookie values

  // pages (market_orders.cpp)
  void SoldItemsQuery(Ctx& c, HttpResponse& res);
  void SoldItemsPage(Ctx& c, HttpResponse& res, int page, std::string_view message);
  void DetailPage(Ctx& c, HttpResponse& res);
  std::string OrderBlock(int page) const;
  // The commands on single orders: hide-order, show-order, fail-rating.
  std::string OrderControl(const std::string& cmd, const std::vector<std::string>& args);
  std::string DealTimeBlock(const Order& o) const;

  // pages (market_rating.cpp)
  void RatingForm(Ctx& c, HttpResponse& res);
  void RatingPost(Ctx& c, HttpResponse& res);
  void RateDetailPage(Ctx& c, HttpResponse& res);
  void MyRatePage(Ctx& c, HttpResponse& res);

  Order MakeOrder(const SeedOrder& s, std::chrono::system_clock::time_point base) const;
  Order* FindOrder(std::string_view number);
  Order* FindByParent(std::string_view parentTradeId);
  void ResetState();

  // faults (market_faults.cpp)
  std::vector<std::string> TargetNames(const Ctx& c) const;
  std::optional<Fault> TakeFault(const Ctx& c);
  // A fault that answers in the page's stead does so (true); one that changes the page may
  // prepare the context for it (false).
  bool AnswerInsteadOfPage(const Fault& fault, Ctx& c, HttpResponse& res) const;
  // The page's reply as a fault changes it, and compressed when the client allows it.
  static void ShapeReply(const std::optional<Fault>& fault, const HttpRequest& req, HttpResponse& res);
  std::string SetFault(const std::vector<std::string>& args);

  // control channel (market_control.cpp)
  using Args = std::vector<std::string>;
  void AdminChannel(const HttpRequest& req, HttpResponse& res);
  Json StateJson() const;
  Json FaultsMetJson() const;  // how many requests met each fault, by "target:kind"
  // Each command answers, or gives nothing when its arguments do not fit it.
  using Command = std::function<std::optional<std::string>(Market&, const Args&, bool privileged)>;
  static const std::map<std::string, Command, std::less<>>& Commands();

  // simulated clock and scenario (market_clock.cpp)
  std::chrono::system_clock::time_point Now() const;  // the simulated time once set, else the wall clock
  long long NowEpoch() const;
  std::string SetClock(const Args& args);
  void PlayHour(const ScenarioHour& hour, Json& events);
  void ExpireOrders();
  void MarkLeft(Order& o, const char* why);

  Seed seed_;
  MarketConfig config_;
  RequestLog log_;
  std::chrono::system_clock::time_point start_;

  mutable std::mutex mu_;
  std::vector<Order> orders_;
  std::vector<Rating> ratings_;
  std::map<std::string, Session> sessions_;  // by cookie2 value
  std::map<std::string, Fault> faults_;      // by target
  std::map<std::string, int> failRatings_;   // order number: rating posts still to refuse
  bool securityPassed_ = false;
  std::string avatarKind_;
  std::string avatarPng_, avatarJpeg_, avatarFile_;

  Scenario scenario_;
  size_t nextHour_ = 0;                 // the scenario's next hour to play
  std::optional<long long> simNow_;     // seconds since the epoch, once the test sets it
  std::vector<std::pair<std::string, std::string>> newlyLeft_;  // order, why: since the last clock answer
  int postsWithoutLogin_ = 0;           // rating posts that came without a valid login
  int formsWithoutLogin_ = 0;           // rating forms asked for without a valid login
  int repeatPosts_ = 0;                 // rating posts for an order already rated
  std::map<std::string, int> faultsMet_;  // by "target:kind"
};

// Local time as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(std::chrono::system_clock::time_point t);

}  // namespace sandbox
