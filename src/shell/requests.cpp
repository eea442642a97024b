#include "shell/requests.h"

#include "platform/http_requester.h"

namespace rovanta {

HttpRequester* SendGet(Shell& shell, std::string_view url) {
  HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester) return nullptr;
  requester->Open("get", url, false);
  requester->Send();
  return requester;
}

HttpRequester* SendFormPost(Shell& shell, std::string_view url, std::string_view body) {
  HttpRequester* requester = shell.globals.HttpRequester.get();
  if (!requester) return nullptr;
  requester->Open("POST", url, false);
  requester->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  requester->Send(body);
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
