// The control channel: the commands of standard input and of the admin host, and the state they
// report.
#include <sstream>

#include "codec.h"
#include "json.h"
#include "market.h"

namespace sandbox {
namespace {

std::string Ok(const Json& answer) { return "ok " + answer.Dump(); }

}  // namespace

Json Market::FaultsMetJson() const {
  Json met = Json::Object();
  for (const auto& [name, n] : faultsMet_) met.Set(name, Json::Number(n));
  return met;
}

Json Market::StateJson() const {
  Json orders = Json::Array();
  for (const Order& o : orders_) {
    Json items = Json::Array();
    for (const auto& item : o.seed.items) items.Push(Json::String(item.id));
    orders.Push(Json::Object()
                    .Set("order", Json::String(o.seed.order))
                    .Set("parentTradeId", Json::String(o.seed.parentTradeId))
                    .Set("buyer", Json::String(o.seed.buyer))
                    .Set("list", Json::Number(o.seed.buyerRated ? 2 : 1))
                    .Set("buyerRated", Json::Boolean(o.seed.buyerRated))
                    .Set("sellerRated", Json::Boolean(o.sellerRated))
                    .Set("verify", Json::Boolean(o.seed.verify))
                    .Set("dealTime", Json::String(o.dealTime))
                    .Set("dealEpoch", Json::Number(o.dealEpoch))
                    .Set("ratedElsewhere", Json::Boolean(o.ratedElsewhere))
                    .Set("leftAt", Json::Number(o.leftAt))
                    .Set("left", Json::String(o.leftWhy))
                    .Set("items", std::move(items)));
  }
  Json ratings = Json::Array();
  for (const Rating& r : ratings_) {
    Json items = Json::Array();
    for (const auto& item : r.items)
      items.Push(Json::Object()
                     .Set("id", Json::String(item.id))
                     .Set("score", Json::String(item.score))
                     .Set("content", Json::String(item.content))
                     .Set("content_b64", Json::String(Base64(item.content))));
    ratings.Push(Json::Object()
                     .Set("order", Json::String(r.order))
                     .Set("parentTradeId", Json::String(r.parentTradeId))
                     .Set("time", Json::String(r.time))
                     .Set("epoch", Json::Number(r.epoch))
                     .Set("items", std::move(items)));
  }
  Json faults = Json::Array();
  for (const auto& [target, f] : faults_)
    faults.Push(Json::Object()
                    .Set("target", Json::String(target))
                    .Set("kind", Json::String(f.kind))
                    .Set("times", Json::Number(f.times)));
  Json met = FaultsMetJson();
  return Json::Object()
      .Set("orders", std::move(orders))
      .Set("ratings", std::move(ratings))
      .Set("sessions", Json::Number(static_cast<long long>(sessions_.size())))
      .Set("securityPassed", Json::Boolean(securityPassed_))
      .Set("avatar", Json::String(avatarKind_))
      .Set("faults", std::move(faults))
      .Set("faultsMet", std::move(met))
      .Set("postsWithoutLogin", Json::Number(postsWithoutLogin_))
      .Set("formsWithoutLogin", Json::Number(formsWithoutLogin_))
      .Set("repeatPosts", Json::Number(repeatPosts_));
}

const std::map<std::string, Market::Command, std::less<>>& Market::Commands() {
  static const std::map<std::string, Command, std::less<>> kCommands = {
      {"ping", [](Market&, const Args&, bool) { return "ok"; }},
      {"seed",
       [](Market& m, const Args&, bool privileged) {
         Json seed = Json::Object().Set("nick", Json::String(m.seed_.nick)).Set("userId", Json::String(m.seed_.userId));
         if (privileged) seed.Set("password", Json::String(m.seed_.password));
         return Ok(seed.Set("securityCode", Json::String(m.seed_.securityCode)));
       }},
      {"state", [](Market& m, const Args&, bool) { return Ok(m.StateJson()); }},
      {"fault", [](Market& m, const Args& a, bool) { return m.SetFault(a); }},
      {"clear-fault",
       [](Market& m, const Args& a, bool) -> std::optional<std::string> {
         if (a.size() != 1) return std::nullopt;
         m.faults_.erase(a[0]);
         return "ok";
       }},
      {"clear-faults", [](Market& m, const Args&, bool) { m.faults_.clear(); return "ok"; }},
      {"logout", [](Market& m, const Args&, bool) { m.sessions_.clear(); return "ok"; }},
      {"pass-security", [](Market& m, const Args&, bool) { m.securityPassed_ = true; return "ok"; }},
      {"clear-log", [](Market& m, const Args&, bool) { m.log_.Clear(); return "ok"; }},
      {"reset", [](Market& m, const Args&, bool) { m.ResetState(); m.log_.Clear(); return "ok"; }},
      {"avatar",
       [](Market& m, const Args& a, bool) -> std::optional<std::string> {
         if (a.size() != 1 || (a[0] != "png" && a[0] != "jpeg")) return std::nullopt;
         m.avatarKind_ = a[0];
         return "ok";
       }},
      {"login",
       [](Market& m, const Args&, bool) {
         Json cookies = Json::Array();
         for (const auto& c : m.NewSession()) cookies.Push(Json::String(c));
         return Ok(Json::Object().Set("cookies", std::move(cookies)));
       }},
      {"hide-order", [](Market& m, const Args& a, bool) { return m.OrderControl("hide-order", a); }},
      {"show-order", [](Market& m, const Args& a, bool) { return m.OrderControl("show-order", a); }},
      {"fail-rating", [](Market& m, const Args& a, bool) { return m.OrderControl("fail-rating", a); }},
      {"faults-met", [](Market& m, const Args&, bool) { return Ok(m.FaultsMetJson()); }},
      {"clock", [](Market& m, const Args& a, bool) { return m.SetClock(a); }},
  };
  return kCommands;
}

std::string Market::Control(std::string_view lineView, bool privileged) {
  std::istringstream in{std::string(lineView)};
  std::string cmd;
  in >> cmd;
  Args args;
  for (std::string a; in >> a;) args.push_back(a);

  std::lock_guard<std::mutex> lock(mu_);
  const auto& commands = Commands();
  auto it = commands.find(cmd);
  std::optional<std::string> answer;
  if (it != commands.end()) answer = it->second(*this, args, privileged);
  return answer ? *answer : "error unknown command " + cmd;
}

void Market::AdminChannel(const HttpRequest& req, HttpResponse& res) {
  // One command per body line (or GET for the state). Never the seed's password here.
  std::string answer;
  if (req.method == "GET") {
    answer = Control("state", false);
  } else {
    std::istringstream lines(req.body);
    std::string line;
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) answer += Control(line, false) + "\n";
    }
  }
  res.SetHeader("Content-Type", "text/plain; charset=utf-8");
  res.body = answer;
}

}  // namespace sandbox
