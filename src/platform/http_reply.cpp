#include "platform/http_reply.h"

#include <string_view>
#include <utility>

#include "text/ascii.h"

namespace rovanta {

void HopReply::StartHop(CURL* curl) {
  body_.clear();
  setCookies_.clear();
  contentEncoding_.clear();
  tooLarge_ = false;
  // The body comes raw and is decoded here: curl's own decoder passes a cut-off gzip body
  // as complete.
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  // A body announced larger than the cap is refused before it is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HopReply::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HopReply::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  // A proxy's answer to CONNECT (200, or a refusal such as 407 or 302 that ends the hop) is
  // not the origin's: its Set-Cookie lines must never become the https host's cookies.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

size_t HopReply::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* reply = static_cast<HopReply*>(self);
  // A body without a length (chunked, or until close) is stopped as soon as it passes the cap;
  // any other return than the count makes curl abort the transfer.
  if (size * count > kMaxBodyBytes - reply->body_.size()) {
    reply->tooLarge_ = true;
    return 0;
  }
  reply->body_.append(data, size * count);
  return size * count;
}

size_t HopReply::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* reply = static_cast<HopReply*>(self);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  constexpr std::string_view kSetCookie = "set-cookie:";
  constexpr std::string_view kContentEncoding = "content-encoding:";
  constexpr std::string_view kDate = "date:";
  auto valueAfter = [&line](std::string_view name) {
    std::string_view v = line.substr(name.size());
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
  };
  if (StartsWithCaseInsensitiveAscii(line, "HTTP/")) {
    // A new response head: only the last one, the origin's reply, counts (a 1xx's or a
    // proxy's head before it sets nothing).
    reply->contentEncoding_.clear();
    reply->setCookies_.clear();
  } else if (StartsWithCaseInsensitiveAscii(line, kSetCookie)) {
    reply->setCookies_.emplace_back(valueAfter(kSetCookie));
  } else if (StartsWithCaseInsensitiveAscii(line, kContentEncoding)) {
    if (!reply->contentEncoding_.empty()) reply->contentEncoding_ += ',';
    reply->contentEncoding_ += valueAfter(kContentEncoding);
  } else if (StartsWithCaseInsensitiveAscii(line, kDate)) {
    reply->date_ = valueAfter(kDate);
  }
  return size * count;
}

DecodeResult HopReply::TakeDecodedBody(std::string& reply) {
  const DecodeResult result = DecodeContentWithin(contentEncoding_, body_, kMaxBodyBytes);
  if (result == DecodeResult::kDecoded) reply = std::move(body_);
  return result;
}

}  // namespace rovanta
