#pragma once
// The tool's own requests, in the manner of an XMLHTTP object: Open, SetRequestHeader, Send,
// ResponseBody; synchronous, one reused libcurl handle, cookies from the shared CookieStore.
#include <memory>
#include <string>
#include <string_view>

namespace rovanta {

class CookieStore;

struct HttpOptions {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  std::string extraCaFile;  // PEM trusted in addition to the system's CAs; empty for none
};

class HttpRequester {
 public:
  HttpRequester(CookieStore& cookies, HttpOptions options = {});
  ~HttpRequester();
  HttpRequester(const HttpRequester&) = delete;
  HttpRequester& operator=(const HttpRequester&) = delete;

  // Verb as passed ("get", "POST"); a fresh Open discards the previous request and reply.
  // Only synchronous requests are supported; async == true makes the request fail.
  void Open(std::string_view verb, std::string_view url, bool async = false);
  void SetRequestHeader(std::string_view name, std::string_view value);
  // The body is a local (code page 936) text and goes out as UTF-8.
  void Send(std::string_view body = {});
  // Entity body after gzip/deflate decoding, no charset conversion; empty after a failure.
  const std::string& ResponseBody() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rovanta
