#pragma once
// What one hop of a request receives, as curl hands it over: the cookies, content coding and
// date of the last response head, and the raw body up to kMaxBodyBytes; and the body, decoded
// by its coding, as the request's reply.
#include <curl/curl.h>

#include <string>
#include <vector>

#include "platform/content_decoding.h"

namespace rovanta {

class HopReply {
 public:
  // Forgets what an earlier hop received (the date stays: it is the last one any hop got) and
  // has the hop about to go out on `curl` deliver its head and raw body here.
  void StartHop(CURL* curl);

  // The Set-Cookie values of the last response head; they count also when the body failed.
  [[nodiscard]] const std::vector<std::string>& SetCookies() const { return setCookies_; }
  // The body passed kMaxBodyBytes and the transfer was stopped there.
  [[nodiscard]] bool TooLarge() const { return tooLarge_; }
  // The Date header of the last response head that carried one, as written.
  [[nodiscard]] const std::string& Date() const { return date_; }
  void ClearDate() { date_.clear(); }

  // Undoes the body's content codings (content_decoding.h) and moves it into `reply`; `reply` is
  // left as it was unless the result is kDecoded.
  [[nodiscard]] DecodeResult TakeDecodedBody(std::string& reply);
  void ClearBody() { body_.clear(); }

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);

  std::string body_;
  std::vector<std::string> setCookies_;
  std::string contentEncoding_;  // of the last response head, values joined by ","
  bool tooLarge_ = false;
  std::string date_;
};

}  // namespace rovanta
