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
               "  --certificate K  normal (default), no-san, v1-ca or ca-no-key-usage: what the\n"
               "                   server certificate or its CA gets wrong\n"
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

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  int port = -1, httpPort = 0;
  std::string state, seedPath = ROVANTA_SANDBOX_DEFAULT_SEED, scenarioPath;
  bool controlStdin = false;
  sandbox::CertificateFault certificateFault = sandbox::CertificateFault::kNone;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--port" && value(v)) port = std::atoi(v.c_str());
    else if (a == "--http-port" && value(v)) httpPort = std::atoi(v.c_str());
    else if (a == "--state" && value(v)) state = v;
    else if (a == "--seed" && value(v)) seedPath = v;
    else if (a == "--scenario" && value(v)) scenarioPath = v;
    else if (a == "--control-stdin") controlStdin = true;
    else if (a == "--certificate" && value(v) && sandbox::ParseCertificateFault(v, certificateFault)) continue;
    else {
      Usage();
      return 2;
    }
  }
  if (port < 0 || port > 65535 || httpPort < 0 || httpPort > 65535 || state.empty()) {
    Usage();
    return 2;
  }
  ::mkdir(state.c_str(), 0700);
  state = Absolute(state);

  sandbox::Seed seed;
  std::string error;
  if (!sandbox::LoadSeed(seedPath, seed, error)) {
    std::fprintf(stderr, "rovanta-sandbox: %s\n", error.c_str());
    return 1;
  }
  sandbox::Scenario scenario;
  if (!scenarioPath.empty() && !sandbox::LoadScenario(scenarioPath, scenario, error)) {
    std::fprintf(stderr, "rovanta-sandbox: %s\n", error.c_str());
    return 1;
  }

  std::vector<std::string> names = {std::string(sandbox::kDomain)};
  for (const char* l : kHostLabels) names.push_back(std::string(l) + "." + std::string(sandbox::kDomain));
  std::string caFile = state + "/ca.pem";
  SSL_CTX* ctx = sandbox::MakeServerContext(names, caFile, error, certificateFault);
  if (!ctx) {
    std::fprintf(stderr, "rovanta-sandbox: %s\n", error.c_str());
    return 1;
  }

  sandbox::Market* market = nullptr;
  auto handler = [&market](const sandbox::HttpRequest& req, sandbox::HttpResponse& res) { market->Handle(req, res); };
  sandbox::HttpServer https(handler, ctx);
  sandbox::HttpServer http(handler, nullptr);
  if (!https.Listen(port, error) || !http.Listen(httpPort, error)) {
    std::fprintf(stderr, "rovanta-sandbox: %s\n", error.c_str());
    return 1;
  }
  market = new sandbox::Market(std::move(seed), {https.Port(), http.Port(), state});
  if (!scenarioPath.empty()) market->UseScenario(std::move(scenario));

  {
    std::ofstream ini(state + "/endpoints.ini", std::ios::binary | std::ios::trunc);
    std::string p = ":" + std::to_string(https.Port());
    std::string d = "." + std::string(sandbox::kDomain);
    ini << "[endpoints]\n"
        << "home=www" << d << p << "\n"
        << "login=login" << d << p << "\n"
        << "security=sec" << d << p << "\n"
        << "archive=archive" << d << p << "\n"
        << "error=err" << d << ":" << http.Port() << "\n"
        << "trade=trade" << d << p << "\n"
        << "rating=rate" << d << p << "\n"
        << "avatar=avatar" << d << p << "\n"
        << "cookie_domain=" << sandbox::kDomain << "\n"
        << "[tls]\n"
        << "ca_file=" << caFile << "\n";
  }

  https.Start();
  http.Start();
  std::printf("port=%d\nhttp_port=%d\n", https.Port(), http.Port());
  std::fflush(stdout);

  if (controlStdin) {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::string answer = market->Control(line);
      std::printf("%s\n", answer.c_str());
      std::fflush(stdout);
    }
    std::fflush(stdout);
    ::_exit(0);  // connection threads may still be running
  }
  for (;;) ::pause();
}
