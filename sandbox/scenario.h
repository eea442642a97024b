#pragma once
// A scripted stretch of marketplace time (README.md, "Scenario"): per simulated hour, the orders
// that appear, the ones the seller rates elsewhere, the end of the login, faults on requests and
// refused ratings. The sandbox plays it as the simulated clock passes each hour.
#include <string>
#include <vector>

#include "seed.h"

namespace sandbox {

struct ScenarioFault {
  std::string target, kind;
  std::vector<std::string> options;  // "ms=N", "times=N", ... as the fault command takes them
};

struct ScenarioRefusal {
  std::string order;
  int times = 1;
};

struct ScenarioHour {
  int hour = 0;                          // hours after the scenario's start
  std::vector<SeedOrder> orders;         // appear now; dealAgo counts back from this hour
  std::vector<std::string> rateElsewhere;
  bool logout = false;                   // the marketplace ends every login
  double loginAfterSeconds = 0;          // when the seller logs in again (told to the test)
  std::vector<ScenarioFault> faults;
  std::vector<ScenarioRefusal> refuseRatings;
};

struct Scenario {
  long long startEpoch = 0;              // hour 0
  int ratingWindowDays = 15;             // an order unrated this long after its deal leaves
  std::vector<ScenarioHour> hours;       // by hour
};

// Reads a scenario file; false with `error` set on a file it cannot use.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error);

// Local "YYYY-MM-DD HH:MM:SS" (or with 'T') as seconds since the epoch; false when malformed.
bool ParseLocalTime(const std::string& text, long long& epoch);

}  // namespace sandbox
