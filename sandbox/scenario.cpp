/*
 * Turns a JSON scenario file into a list of hours in ascending order. LoadScenario reads the start
 * time and hands each entry to ParseHour, which leaves the orders to ParseSeedOrder and rewrites
 * fault settings as "name=value" options. The first bad entry ends the load with a message, and
 * the hours read before it stay in the result, so use that only after true.
 */
#include "scenario.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "fault_kinds.h"

namespace sandbox {

bool ParseLocalTime(const std::string& text, long long& epoch) {
  std::tm tm{};
  char sep = 0;
  char tail = 0;
  // Exactly seven conversions must succeed. A text without seconds stops at six, and anything
  // after the seconds fills tail and makes eight, so both are refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &sep, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &tail) != 7 ||
      (sep != ' ' && sep != 'T'))
    return false;
  // std::tm counts years from 1900 and months from 0, so 2024-05 becomes 124 and 4.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  epoch = static_cast<long long>(t);
  return true;
}

namespace {

bool ParseHour(const Json& h, const std::string& path, ScenarioHour& hour, std::string& error) {
  const std::string where = path + ": hour " + h["hour"].Str();
  if (!h["hour"].IsNumber() || h["hour"].Num() < 0) {
    error = path + ": every entry of \"hours\" needs an \"hour\" of 0 or more";
    return false;
  }
  hour.hour = static_cast<int>(h["hour"].Num());
  for (const Json& o : h["orders"].Items()) {
    SeedOrder order;
    if (!ParseSeedOrder(o, where, order, error)) return false;
    hour.orders.push_back(std::move(order));
  }
  for (const Json& o : h["rateElsewhere"].Items()) hour.rateElsewhere.push_back(o.Str());
  // The key alone ends the login; an empty object means the seller returns after 30 minutes, or
  // 1800 seconds.
  if (h.Has("logout")) {
    hour.logout = true;
    if (!ParseDuration(h["logout"]["loginAfter"].Str("30m"), hour.loginAfterSeconds)) {
      error = where + ": bad logout.loginAfter";
      return false;
    }
  }
  for (const Json& f : h["faults"].Items()) {
    ScenarioFault fault{f["target"].Str(), f["kind"].Str(), {}};
    if (fault.target.empty() || fault.kind.empty()) {
      error = where + ": a fault needs a target and a kind";
      return false;
    }
    // Checked while loading, so a misspelt kind fails at once and not in the middle of a run.
    if (!IsFaultKind(fault.kind)) {
      error = where + ": unknown fault kind " + fault.kind;
      return false;
    }
    for (const char* option : {"ms", "size", "status", "field", "times"})
      if (f.Has(option)) fault.options.push_back(std::string(option) + "=" + f[option].Str());
    // A fault without a count gets times=1 explicitly.
    if (!f.Has("times")) fault.options.push_back("times=1");
    hour.faults.push_back(std::move(fault));
  }
  for (const Json& r : h["refuseRatings"].Items())
    hour.refuseRatings.push_back({r["order"].Str(), static_cast<int>(r["times"].Num(1))});
  return true;
}

}  // namespace

bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error) {
  Json doc;
  if (!Json::ReadFile(path, "scenario", doc, error)) return false;
  if (!ParseLocalTime(doc["start"].Str(), scenario.startEpoch)) {
    error = path + ": \"start\" needs a local time YYYY-MM-DD HH:MM:SS";
    return false;
  }
  scenario.ratingWindowDays = static_cast<int>(doc["ratingWindowDays"].Num(15));
  for (const Json& h : doc["hours"].Items()) {
    ScenarioHour hour;
    if (!ParseHour(h, path, hour, error)) return false;
    scenario.hours.push_back(std::move(hour));
  }
  // Entries may come in any sequence. Two for the same hour keep their file order, as the sort is
  // stable.
  std::stable_sort(scenario.hours.begin(), scenario.hours.end(),
                   [](const ScenarioHour& a, const ScenarioHour& b) { return a.hour < b.hour; });
  return true;
}

}  // namespace sandbox
