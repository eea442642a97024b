#include "shell/requests.h"

#include <cstdlib>
#include <string>

#include "platform/http_requester.h"
#include "text/system_texts.h"

namespace rovanta {

namespace {

// Every reply carries the marketplace's reading of the time: the days left follow it when this
// machine's clock is off, and the seller is told so once.
void NoteMarketTime(Shell& shell, const HttpRequester& requester) {
  MarketClock* clock = shell.services.marketClock;
  if (!clock) return;
  const std::optional<int64_t> market = ReadHttpDate(requester.ResponseDate());
  if (!market) return;
  const int64_t before = clock->CorrectionSeconds();
  const int64_t correction = clock->NoteMarketTime(*market);
  // Each reply moves a correction in effect by a second or so; only a real change is logged.
  const bool changed = (correction == 0) != (before == 0) || std::llabs(static_cast<long long>(correction - before)) >= 60;
  if (!changed) return;
  LogEvent(shell, "clock", "correction-seconds=" + std::to_string(correction));
  if (correction == 0 || clock->DifferenceTold()) return;
  clock->SetDifferenceTold();
  const long long minutes = (std::llabs(static_cast<long long>(correction)) + 30) / 60;
  shell.main.状态条1.SetText(
      1, Local(txt::kClockDifferencePrefix) + std::to_string(minutes) + Local(txt::kClockDifferenceSuffix));
}

}  // namespace

HttpRequester* SendGet(Shell& shell, std::string_view url) {
  HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester) return nullptr;
  requester->Open("get", url, false);
  requester->Send();
  NoteMarketTime(shell, *requester);
  return requester;
}

HttpRequester* SendFormPost(Shell& shell, std::string_view url, std::string_view body) {
  HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester) return nullptr;
  requester->Open("POST", url, false);
  requester->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  requester->Send(body);
  NoteMarketTime(shell, *requester);
  return requester;
}

const std::string& LastReplyBody(const Shell& shell) {
  static const std::string kNone;
  const HttpRequester* requester = shell.globals.HttpRequester.get();
  return requester ? requester->ResponseBody() : kNone;
}

std::string FetchPage(Shell& shell, std::string_view url) {
  return SendGet(shell, url) ? LastReplyBody(shell) : std::string();
}

}  // namespace rovanta
