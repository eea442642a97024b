#pragma once
// Runs the curl command-line client against a sandbox, with its CA and a cookie jar of its own.
#include <string>
#include <vector>

#include "support/sandbox_process.h"

namespace rovanta::test {

struct CurlResult {
  int exitCode = -1;  // curl's exit status (0 = transfer done), -1 when it did not run
  std::string out;    // standard output: with -i the head and the body
  std::string err;

  // Parts of an "-i" answer: the last head (after redirects or 100 Continue) and the body.
  std::string Head() const;
  std::string Body() const;
  int Status() const;  // of the last head; 0 without one
};

class CurlSession {
 public:
  explicit CurlSession(const SandboxProcess& sandbox);
  // curl -sS --cacert CA -b JAR -c JAR <args>; bounded by a 60 s wait.
  CurlResult Run(const std::vector<std::string>& args) const;
  // A file in the sandbox's state directory holding exactly these bytes (for --data-binary @file).
  std::string BodyFile(const std::string& bytes) const;
  const std::string& Jar() const { return jar_; }

  // The seller's login through the login form; true when it redirected to the home page.
  bool LogIn() const;
  // The sold-items search body exactly as the tool sends it, for a page.
  std::string QueryBody(int page) const;
  // POSTs the sold-items search for a page; -i answer.
  CurlResult Query(int page) const;

 private:
  const SandboxProcess& sb_;
  std::string jar_;
};

}  // namespace rovanta::test
