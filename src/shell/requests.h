#pragma once
// One synchronous request through the program's request object (Globals::HttpRequester). The
// program may run without one (a test, or a failed start); then nothing goes out and every
// request ends as the empty reply, as a failed one does.
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace rovanta {

class HttpRequester;

// Open and Send of a GET to `url`. The requester that sent it, or null when there is none.
HttpRequester* SendGet(Shell& shell, std::string_view url);

// Open, "Content-Type: application/x-www-form-urlencoded" and Send of a POST of `body` to `url`.
// The requester that sent it, or null when there is none.
HttpRequester* SendFormPost(Shell& shell, std::string_view url, std::string_view body);

// The reply body of the last request; empty when there is no requester.
[[nodiscard]] const std::string& LastReplyBody(const Shell& shell);

// SendGet, then its reply body.
[[nodiscard]] std::string FetchPage(Shell& shell, std::string_view url);

}  // namespace rovanta
