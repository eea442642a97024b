#include "shell/activity.h"

#include <cstdio>

#include "text/system_texts.h"

namespace rovanta {

namespace {

int DayOf(const DateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

std::string HourMinute(const DateTime& t) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour % 100, t.minute % 100);
  return text;
}

// The day's sets, emptied first when the day has changed.
Activity& Today(Shell& shell) {
  Activity& a = shell.session.activity;
  const int today = DayOf(ClockOf(shell).Now());
  if (a.day != today) {
    a.day = today;
    a.ratedToday.clear();
    a.failedToday.clear();
  }
  return a;
}

}  // namespace

void NoteReadingDone(Shell& shell) { shell.session.activity.lastReading = ClockOf(shell).Now(); }

void NoteNextReading(Shell& shell, int ms) {
  Activity& a = shell.session.activity;
  if (ms > 0) {
    a.nextReading = AddSeconds(ClockOf(shell).Now(), ms / 1000);
  } else {
    a.nextReading.reset();
  }
}

void NoteAutoRating(Shell& shell, const std::string& orderNumber, bool rated) {
  Activity& a = Today(shell);
  if (rated) {
    a.ratedToday.insert(orderNumber);
    a.failedToday.erase(orderNumber);
  } else if (a.ratedToday.count(orderNumber) == 0) {
    a.failedToday.insert(orderNumber);
  }
}

std::string ActivityLine(const Shell& shell) {
  const Activity& a = shell.session.activity;
  std::string line;
  if (a.lastReading) {
    line += Local(txt::kActivityLast) + HourMinute(*a.lastReading);
    if (a.nextReading) line += Local(txt::kActivityNext) + HourMinute(*a.nextReading);
    line += Local(txt::kActivitySeparator);
  }
  const bool today = a.day == DayOf(ClockOf(shell).Now());
  line += Local(txt::kActivityRatedPrefix) + std::to_string(today ? a.ratedToday.size() : 0) +
          Local(txt::kActivityFailedMiddle) + std::to_string(today ? a.failedToday.size() : 0) +
          Local(txt::kActivitySuffix);
  return line;
}

void ShowActivity(Shell& shell) {
  const std::string line = ActivityLine(shell);
  shell.main.状态条1.SetTip(line);
  std::string tip = shell.globals.SellerNick;
  tip.append("\n").append(shell.session.login.IsLost() ? Local(txt::kLoginLost) : line);
  shell.main.托盘图标1.SetTip(std::move(tip));
}

}  // namespace rovanta
