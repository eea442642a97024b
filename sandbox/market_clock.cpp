// The simulated clock and the scenario played along it: a test moves the clock forward with the
// "clock" command; each scenario hour the clock passes is played once, in order, and orders whose
// rating window closes leave the query.
#include "market.h"

namespace sandbox {

void Market::UseScenario(Scenario scenario) {
  std::lock_guard<std::mutex> lock(mu_);
  scenario_ = std::move(scenario);
  start_ = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(scenario_.startEpoch));
  ResetState();
}

std::chrono::system_clock::time_point Market::Now() const {
  if (!simNow_) return std::chrono::system_clock::now();
  return std::chrono::system_clock::from_time_t(static_cast<std::time_t>(*simNow_));
}

long long Market::NowEpoch() const {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

void Market::MarkLeft(Order& o, const char* why) {
  if (o.leftAt != 0) return;
  o.leftAt = NowEpoch();
  o.leftWhy = why;
  newlyLeft_.emplace_back(o.seed.order, why);
}

void Market::ExpireOrders() {
  const long long window = static_cast<long long>(scenario_.ratingWindowDays) * 86400;
  for (auto& o : orders_) {
    if (o.sellerRated || o.expired || o.dealEpoch + window > *simNow_) continue;
    o.expired = true;
    MarkLeft(o, "expired");
  }
}

void Market::PlayHour(const ScenarioHour& hour, Json& events) {
  const auto at = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(scenario_.startEpoch + hour.hour * 3600LL));
  for (const auto& s : hour.orders) {
    if (FindOrder(s.order)) continue;  // an order appears once
    orders_.push_back(MakeOrder(s, at));
  }
  for (const auto& number : hour.rateElsewhere) {
    Order* o = FindOrder(number);
    if (!o || o->sellerRated || o->expired) continue;
    o->sellerRated = true;
    o->ratedElsewhere = true;
    MarkLeft(*o, "elsewhere");
  }
  for (const auto& f : hour.faults) {
    Args args = {f.target, f.kind};
    args.insert(args.end(), f.options.begin(), f.options.end());
    SetFault(args);
  }
  for (const auto& r : hour.refuseRatings) {
    if (r.times > 0) failRatings_[r.order] = r.times;
  }
  if (hour.logout) {
    sessions_.clear();
    events.Push(Json::Object()
                    .Set("hour", Json::Number(hour.hour))
                    .Set("logout", Json::Boolean(true))
                    .Set("loginAfter", Json::Number(static_cast<long long>(hour.loginAfterSeconds))));
  }
}

std::string Market::SetClock(const Args& args) {
  std::string text;
  for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
  long long epoch = 0;
  if (!ParseLocalTime(text, epoch)) return "error usage: clock YYYY-MM-DD HH:MM:SS (local time)";
  if (simNow_ && epoch < *simNow_) return "error the simulated clock does not go back";
  simNow_ = epoch;
  Json events = Json::Array();
  while (nextHour_ < scenario_.hours.size() &&
         scenario_.startEpoch + scenario_.hours[nextHour_].hour * 3600LL <= epoch) {
    PlayHour(scenario_.hours[nextHour_], events);
    ++nextHour_;
  }
  ExpireOrders();
  Json left = Json::Array();
  for (const auto& [order, why] : newlyLeft_)
    left.Push(Json::Object().Set("order", Json::String(order)).Set("why", Json::String(why)));
  newlyLeft_.clear();
  return "ok " + Json::Object()
                     .Set("now", Json::String(LocalTimeText(Now())))
                     .Set("events", std::move(events))
                     .Set("left", std::move(left))
                     .Dump();
}

}  // namespace sandbox
