// rovanta-sandbox: the marketplace on loopback, for the demo and the tests.
//   rovanta-sandbox --port N --state DIR [--seed FILE] [--scenario FILE] [--http-port M] [--control-stdin]
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "http_server.h"
#include "market.h"
#include "seed.h"
#include "tls.h"

#ifndef ROVANTA_SANDBOX_DEFAULT_SEED
#define ROVANTA_SANDBOX_DEFAULT_SEED "seed/default.json"
#endif

namespace {

const char* kHostLabels[] = {"www", "login", "sec", "archive", "err", "trade", "rate", "avatar", "admin"};

void Usage() {
  std::fprintf(stderr,
               "usage: rovanta-sandbox --port N --state DIR [--seed FILE] [--scenario FILE] [--http-port M] [--control-stdin]\n"
               "  --port N         HTTPS port of every host (0: a free port)\n"
               "  --http-port M    plain-HTTP port of the error host (default 0: a free port)\n"
               "  --certificate K  normal (default), no-san, v1-ca, ca-no-key-usage, sha1, md5,\n"
               "                   rsa-1024 or rsa-512: what the server certificate or its CA\n"
               "                   gets wrong\n"
               "  --state DIR      where ca.pem, endpoints.ini and requests.jsonl are written\n"
               "  --seed FILE      seller and orders (default %s)\n"
               "  --scenario FILE  scripted hours played along the simulated clock (command clock)\n"
               "  --control-stdin  read control commands from standard input, end at its end\n",
               ROVANTA_SANDBOX_DEFAULT_SEED);
}

std::string Absolute(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf)) return buf;
  return path;
}

struct Options {
  int port = -1, httpPort = 0;
  std::string state, seedPath = ROVANTA_SANDBOX_DEFAULT_SEED, scenarioPath;
  bool controlStdin = false;
  sandbox::CertificateFault certificateFault = sandbox::CertificateFault::kNone;
};

// False on an unknown option, a missing value, or a port or state directory that does not fit.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--port" && value(v)) o.port = std::atoi(v.c_str());
    else if (a == "--http-port" && value(v)) o.httpPort = std::atoi(v.c_str());
    else if (a == "--state" && value(v)) o.state = v;
    else if (a == "--seed" && value(v)) o.seedPath = v;
    else if (a == "--scenario" && value(v)) o.scenarioPath = v;
    else if (a == "--control-stdin") o.controlStdin = true;
    else if (a == "--certificate" && value(v) && sandbox::ParseCertificateFault(v, o.certificateFault)) continue;
    else return false;
  }
  return o.port >= 0 && o.port <= 65535 && o.httpPort >= 0 && o.httpPort <= 65535 && !o.state.empty();
}

int Failed(const std::string& error) {
  std::fprintf(stderr, "rovanta-sandbox: %s\n", error.c_str());
  return 1;
}

// Every host on the HTTPS port, except the error host on the plain one.
void WriteEndpoints(const std::string& state, const std::string& caFile, int httpsPort, int httpPort) {
  std::ofstream ini(state + "/endpoints.ini", std::ios::binary | std::ios::trunc);
  std::string p = ":" + std::to_string(httpsPort);
  std::string d = "." + std::string(sandbox::kDomain);
  ini << "[endpoints]\n"
      << "home=www" << d << p << "\n"
      << "login=login" << d << p << "\n"
      << "security=sec" << d << p << "\n"
      << "archive=archive" << d << p << "\n"
      << "error=err" << d << ":" << httpPort << "\n"
      << "trade=trade" << d << p << "\n"
      << "rating=rate" << d << p << "\n"
      << "avatar=avatar" << d << p << "\n"
      << "cookie_domain=" << sandbox::kDomain << "\n"
      << "[tls]\n"
      << "ca_file=" << caFile << "\n";
}

// One answer line per command line, until standard input ends; then the whole program ends.
[[noreturn]] void AnswerControlLines(sandbox::Market& market) {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string answer = market.Control(line);
    std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  std::fflush(stdout);
  ::_exit(0);  // connection threads may still be running
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    Usage();
    return 2;
  }
  ::mkdir(o.state.c_str(), 0700);
  const std::string state = Absolute(o.state);

  sandbox::Seed seed;
  std::string error;
  if (!sandbox::LoadSeed(o.seedPath, seed, error)) return Failed(error);
  sandbox::Scenario scenario;
  if (!o.scenarioPath.empty() && !sandbox::LoadScenario(o.scenarioPath, scenario, error)) return Failed(error);

  std::vector<std::string> names = {std::string(sandbox::kDomain)};
  for (const char* l : kHostLabels) names.push_back(std::string(l) + "." + std::string(sandbox::kDomain));
  std::string caFile = state + "/ca.pem";
  SSL_CTX* ctx = sandbox::MakeServerContext(names, caFile, error, o.certificateFault);
  if (!ctx) return Failed(error);

  sandbox::Market* market = nullptr;
  auto handler = [&market](const sandbox::HttpRequest& req, sandbox::HttpResponse& res) { market->Handle(req, res); };
  sandbox::HttpServer https(handler, ctx);
  sandbox::HttpServer http(handler, nullptr);
  if (!https.Listen(o.port, error) || !http.Listen(o.httpPort, error)) return Failed(error);
  market = new sandbox::Market(std::move(seed), {https.Port(), http.Port(), state});
  if (!o.scenarioPath.empty()) market->UseScenario(std::move(scenario));
  WriteEndpoints(state, caFile, https.Port(), http.Port());

  https.Start();
  http.Start();
  std::printf("port=%d\nhttp_port=%d\n", https.Port(), http.Port());
  std::fflush(stdout);

  if (o.controlStdin) AnswerControlLines(*market);
  for (;;) ::pause();
}
