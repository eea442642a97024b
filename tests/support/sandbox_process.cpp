/*
 * Runs the marketplace sandbox as a child process and drives it with one-line commands over a
 * socket pair that is the child's standard input and output. Start forks the child, waits for its
 * two port lines and asks for the seed; host names, URLs and endpoints are then built from those
 * ports. Each command takes the next line from the shared channel as its answer, so commands must
 * not overlap. The request log comes from a file in the state directory instead. The destructor
 * closes the channel, reaps the child and removes that directory.
 */
#include "sandbox_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cookie_store.h"
#include "text/ascii.h"
#include "test_paths.h"

namespace rovanta::test {
namespace {

using Clock = std::chrono::steady_clock;
// One deadline covers both port lines together; the seed command after them has its own time-out,
// so a slow start can take about 40 seconds before it fails.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kCommandTimeout = std::chrono::seconds(20);

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// The size is passed along with the pointer, so zero bytes in a body survive. A value that is not
// a string gives an empty result.
std::string FromBase64(const QJsonValue& v) {
  QByteArray b = QByteArray::fromBase64(v.toString().toLatin1());
  return std::string(b.constData(), size_t(b.size()));
}

// Header lines of a raw request head (request line first, then "Name: value" lines).
std::vector<std::pair<std::string, std::string>> ParseHead(const std::string& head) {
  std::vector<std::pair<std::string, std::string>> out;
  // The request line ends at the first line break; a head without one has no headers.
  size_t pos = head.find("\r\n");
  if (pos == std::string::npos) return out;
  pos += 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string_view line(head.data() + pos, end - pos);
    // For a last line without a line break this lands past the end of the head, which ends the
    // loop.
    pos = end + 2;
    if (line.empty()) break;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // Order, case and repeated names are kept as they were sent, so tests can check them; only the
    // value is trimmed.
    out.emplace_back(std::string(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return out;
}

// Needs r.headers filled already. Splits every Cookie header at the semicolons and each piece at
// its first equals sign: "a=1; b; c=x=y" gives a with "1", b with an empty value and c with "x=y".
std::vector<std::pair<std::string, std::string>> ParseCookies(const SandboxRequest& r) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : r.headers) {
    if (!EqualsCaseInsensitiveAscii(name, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string_view pair = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      std::string p = Trim(pair);
      if (p.empty()) continue;
      size_t eq = p.find('=');
      if (eq == std::string::npos) out.emplace_back(p, std::string());
      else out.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    }
  }
  return out;
}

// MSG_NOSIGNAL makes a write to a sandbox that has gone fail with an error; otherwise SIGPIPE
// would end the whole test process. A short send goes on with the rest.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(size_t(n));
  }
  return true;
}

// Reads one line from fd into `line`, using `pending` for bytes already read. Bounded wait.
bool ReadLine(int fd, std::string& pending, std::string& line, Clock::time_point deadline) {
  for (;;) {
    // Bytes already read are looked at before the deadline, so a complete line that has arrived is
    // returned even when the time is up.
    size_t nl = pending.find('\n');
    if (nl != std::string::npos) {
      line = pending.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // One read may bring several lines; what follows the line break stays for the next call.
      pending.erase(0, nl + 1);
      return true;
    }
    // Worked out anew on each round, so many small reads or interruptions cannot stretch the wait
    // beyond the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char buf[65536];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the child closed its end: the wait fails at once instead of lasting until
    // the deadline.
    if (n <= 0) return false;
    pending.append(buf, size_t(n));
  }
}

// Broken JSON, or JSON that is not an object, gives an empty object, which callers can test with
// isEmpty.
QJsonObject ParseJsonObject(std::string_view text) {
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())));
  return doc.isObject() ? doc.object() : QJsonObject();
}

// Only JSON strings carry over: a number or a boolean becomes an empty string, because toString
// does not convert them.
std::string ToStd(const QJsonValue& v) {
  QByteArray b = v.toString().toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

const char* Label(SandboxHost h) {
  switch (h) {
    case SandboxHost::kHome: return "www";
    case SandboxHost::kLogin: return "login";
    case SandboxHost::kSecurity: return "sec";
    case SandboxHost::kArchive: return "archive";
    case SandboxHost::kError: return "err";
    case SandboxHost::kTrade: return "trade";
    case SandboxHost::kRating: return "rate";
    case SandboxHost::kAvatar: return "avatar";
  }
  return "www";
}

}  // namespace

// The first header of that name wins. An absent header and an empty one both give an empty string;
// HasHeader tells them apart.
std::string SandboxRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (EqualsCaseInsensitiveAscii(n, name)) return v;
  return {};
}

bool SandboxRequest::HasHeader(std::string_view name) const {
  for (const auto& h : headers)
    if (EqualsCaseInsensitiveAscii(h.first, name)) return true;
  return false;
}

std::vector<std::string> SandboxRequest::HeaderNames() const {
  std::vector<std::string> out;
  for (const auto& h : headers) out.push_back(h.first);
  return out;
}

// Cookie names are compared with their case, unlike header names.
std::string SandboxRequest::Cookie(std::string_view name) const {
  for (const auto& [n, v] : cookies)
    if (n == name) return v;
  return {};
}

bool SandboxRequest::HasCookie(std::string_view name) const {
  for (const auto& c : cookies)
    if (c.first == name) return true;
  return false;
}

std::unique_ptr<SandboxProcess> SandboxProcess::Start(std::string seedFile) {
  Options o;
  o.seedFile = std::move(seedFile);
  return Start(o);
}

std::unique_ptr<SandboxProcess> SandboxProcess::Start(const Options& options) {
  std::unique_ptr<SandboxProcess> p(new SandboxProcess());
  std::string error;
  // On failure p goes out of scope, and its destructor clears up whatever Launch had got to: the
  // directory, the channel, the child.
  if (!p->Launch(options, error)) {
    ADD_FAILURE() << "marketplace sandbox did not start: " << error;
    return nullptr;
  }
  return p;
}

bool SandboxProcess::Launch(const Options& options, std::string& error) {
  char tmpl[] = "/tmp/rovanta-sandbox-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  stateDir_ = tmpl;

  // Port 0 is passed for both listeners; the ports really in use come back in the lines read
  // below.
  std::vector<std::string> args = {kSandboxExe, "--port", "0", "--http-port", "0", "--state", stateDir_,
                                   "--control-stdin"};
  if (!options.seedFile.empty()) {
    args.push_back("--seed");
    args.push_back(options.seedFile);
  }
  for (const auto& a : options.extraArgs) args.push_back(a);
  // These pointers reach into the strings of args, which must not change from here on. The array
  // is built before the fork because the child may not allocate memory.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int sv[2];
  // With close-on-exec the sandbox does not inherit the test's end, which would keep the channel
  // open after the destructor closes it. The copies that dup2 makes at 0 and 1 lack the flag and
  // survive the exec.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  // Taken before the fork so that the child can compare it.
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    // The message is made before the close calls, which may change errno.
    error = std::string("fork: ") + std::strerror(errno);
    ::close(sv[0]);
    ::close(sv[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec. The sandbox goes when the test process goes.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test process died before the prctl call, no death signal would come any more; a
    // changed parent shows that.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(sv[1], 0);
    ::dup2(sv[1], 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(sv[1]);
  // From here on the destructor is responsible for the child and for the test's end of the
  // channel.
  pid_ = pid;
  toChild_ = fromChild_ = sv[0];

  auto deadline = Clock::now() + kStartTimeout;
  std::string line;
  // The two lines may come in either order, and other output between them is skipped. "port=8443"
  // sets port_ to 8443: the offsets 5 and 10 are the lengths of the prefixes.
  while (port_ == 0 || httpPort_ == 0) {
    if (!ReadLine(fromChild_, pending_, line, deadline)) {
      error = "no port line from " + std::string(kSandboxExe) + " within the start time-out";
      return false;
    }
    if (line.rfind("port=", 0) == 0) port_ = std::atoi(line.c_str() + 5);
    else if (line.rfind("http_port=", 0) == 0) httpPort_ = std::atoi(line.c_str() + 10);
  }
  std::string answer = Command("seed");
  if (answer.rfind("ok ", 0) != 0) {
    error = "seed command answered: " + answer;
    return false;
  }
  // Drops the "ok " in front of the JSON. The values are kept as text for the getters below.
  QJsonObject seed = ParseJsonObject(std::string_view(answer).substr(3));
  for (auto it = seed.begin(); it != seed.end(); ++it) seed_[it.key().toStdString()] = ToStd(it.value());
  return true;
}

SandboxProcess::~SandboxProcess() {
  if (toChild_ >= 0) ::close(toChild_);  // end of the control channel ends the sandbox
  if (pid_ > 0) {
    // The child gets three seconds to leave by itself, polled every 5 ms. Only if it is still
    // running then is it killed, and the second waitpid reaps it so that no zombie stays.
    auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    pid_t r = 0;
    while ((r = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (r == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  // Setting the variable, even to an empty value, keeps the directory with its log for a look
  // after the run.
  if (!stateDir_.empty() && !::getenv("ROVANTA_KEEP_SANDBOX_STATE")) {
    // The overload with an error code does not throw when something cannot be removed, as a
    // destructor must not.
    std::error_code ec;
    std::filesystem::remove_all(stateDir_, ec);
  }
}

std::string SandboxProcess::CaFile() const { return stateDir_ + "/ca.pem"; }
std::string SandboxProcess::EndpointsIni() const { return stateDir_ + "/endpoints.ini"; }
std::string SandboxProcess::RequestLogFile() const { return stateDir_ + "/requests.jsonl"; }

std::string SandboxProcess::HostName(SandboxHost host) const {
  return std::string(Label(host)) + ".market.localhost";
}

std::string SandboxProcess::Host(SandboxHost host) const {
  int port = host == SandboxHost::kError ? httpPort_ : port_;
  return HostName(host) + ":" + std::to_string(port);
}

// The path is appended as it is, so it must bring its own leading slash; an empty one gives just
// scheme, host and port.
std::string SandboxProcess::Url(SandboxHost host, std::string_view pathAndQuery) const {
  std::string scheme = host == SandboxHost::kError ? "http://" : "https://";
  return scheme + Host(host) + std::string(pathAndQuery);
}

std::vector<std::string> SandboxProcess::ResolveEntries() const {
  std::vector<std::string> out;
  for (auto h : {SandboxHost::kHome, SandboxHost::kLogin, SandboxHost::kSecurity, SandboxHost::kArchive,
                 SandboxHost::kError, SandboxHost::kTrade, SandboxHost::kRating, SandboxHost::kAvatar})
    out.push_back(Host(h) + ":127.0.0.1");
  return out;
}

rovanta::Endpoints SandboxProcess::Endpoints() const {
  rovanta::Endpoints e;
  e.home = Host(SandboxHost::kHome);
  e.login = Host(SandboxHost::kLogin);
  e.security = Host(SandboxHost::kSecurity);
  e.archive = Host(SandboxHost::kArchive);
  e.error = Host(SandboxHost::kError);
  e.trade = Host(SandboxHost::kTrade);
  e.rating = Host(SandboxHost::kRating);
  e.avatar = Host(SandboxHost::kAvatar);
  // No port here, unlike the hosts above: cookie domains carry none.
  e.cookieDomain = "market.localhost";
  e.caFile = CaFile();
  return e;
}

// This getter and the three after it return an empty string when the seed has no such entry.
std::string SandboxProcess::SellerNick() const {
  auto it = seed_.find("nick");
  return it == seed_.end() ? std::string() : it->second;
}
std::string SandboxProcess::SellerUserId() const {
  auto it = seed_.find("userId");
  return it == seed_.end() ? std::string() : it->second;
}
std::string SandboxProcess::Password() const {
  auto it = seed_.find("password");
  return it == seed_.end() ? std::string() : it->second;
}
std::string SandboxProcess::SecurityCode() const {
  auto it = seed_.find("securityCode");
  return it == seed_.end() ? std::string() : it->second;
}

// The line must hold no line break: a second command in it would leave a second answer, which the
// next call would take for its own. Failures of the channel are returned as text starting with
// "error", so a caller's check for "ok" covers them as well as a refusal.
std::string SandboxProcess::Command(std::string_view line) const {
  std::string msg(line);
  msg += '\n';
  if (!WriteAll(toChild_, msg)) return "error control channel closed";
  std::string answer;
  if (!ReadLine(fromChild_, pending_, answer, Clock::now() + kCommandTimeout))
    return "error no answer from the sandbox";
  return answer;
}

// Reads the whole file anew on every call, so the result is a snapshot and later requests do not
// show up in it.
std::vector<SandboxRequest> SandboxProcess::RequestLog() const {
  std::vector<SandboxRequest> out;
  std::ifstream in(RequestLogFile(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    QJsonObject o = ParseJsonObject(line);
    if (o.isEmpty()) continue;  // a line being written right now
    SandboxRequest r;
    r.seq = o.value("seq").toInt();
    // Read as a double because toInt gives 0 for numbers beyond 32 bits; a double is exact up to
    // 2^53.
    r.connection = qint64(o.value("conn").toDouble());
    r.scheme = ToStd(o.value("scheme"));
    r.method = ToStd(o.value("method"));
    r.target = FromBase64(o.value("target_b64"));
    r.host = ToStd(o.value("host"));
    r.hostLabel = ToStd(o.value("label"));
    // Splits at the first question mark only: "/a?b=1?c" has the path "/a" and the query "b=1?c".
    // Without one, the whole target is the path.
    size_t q = r.target.find('?');
    r.path = r.target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
    r.headers = ParseHead(FromBase64(o.value("head_b64")));
    r.body = FromBase64(o.value("body_b64"));
    // Comes after the headers are filled, since it reads them from r.
    r.cookies = ParseCookies(r);
    out.push_back(std::move(r));
  }
  return out;
}

// Takes the short label, such as "trade", not the full host name, and the exact path without its
// query.
std::vector<SandboxRequest> SandboxProcess::RequestsTo(std::string_view hostLabel, std::string_view path) const {
  std::vector<SandboxRequest> out;
  for (auto& r : RequestLog())
    if (r.hostLabel == hostLabel && r.path == path) out.push_back(std::move(r));
  return out;
}

void SandboxProcess::ClearLog() { Command("clear-log"); }

// Options left at zero, or an empty field, are not sent. The exception is times, where 0 is sent
// and a negative number leaves it out: ms 4000 and times 1 add " ms=4000 times=1".
bool SandboxProcess::SetFault(std::string_view target, std::string_view kind, const SandboxFaultOptions& options) {
  std::ostringstream cmd;
  cmd << "fault " << target << ' ' << kind;
  if (options.ms > 0) cmd << " ms=" << options.ms;
  if (options.size > 0) cmd << " size=" << options.size;
  if (options.status > 0) cmd << " status=" << options.status;
  if (!options.field.empty()) cmd << " field=" << options.field;
  if (options.times >= 0) cmd << " times=" << options.times;
  if (options.after > 0) cmd << " after=" << options.after;
  // No blank after "ok" here, unlike where JSON is read from the answer: a bare "ok" counts as
  // success.
  return Command(cmd.str()).rfind("ok", 0) == 0;
}

// Like the four commands below, this waits for the answer, or for the time-out, and does not look
// at it.
void SandboxProcess::ClearFault(std::string_view target) { Command("clear-fault " + std::string(target)); }
void SandboxProcess::ClearFaults() { Command("clear-faults"); }
void SandboxProcess::ForgetSessions() { Command("logout"); }
void SandboxProcess::Reset() { Command("reset"); }
void SandboxProcess::PassSecurityCheck() { Command("pass-security"); }

void SandboxProcess::LogInto(CookieStore& store) {
  // The cookies are stored as if the login host had sent them, so the store sees that host as
  // their origin.
  const QUrl login(QString::fromStdString(Url(SandboxHost::kLogin)));
  for (const std::string& setCookie : LogIn()) store.StoreFromResponse(login, setCookie);
}

// Each entry is the text of one Set-Cookie header. The list is empty when the command fails.
std::vector<std::string> SandboxProcess::LogIn() {
  std::vector<std::string> out;
  std::string answer = Command("login");
  if (answer.rfind("ok ", 0) != 0) return out;
  QJsonObject o = ParseJsonObject(std::string_view(answer).substr(3));
  for (const auto& v : o.value("cookies").toArray()) out.push_back(ToStd(v));
  return out;
}

// An empty object also stands for a failed command, so RatedOrders then returns an empty list.
QJsonObject SandboxProcess::State() const {
  std::string answer = Command("state");
  if (answer.rfind("ok ", 0) != 0) return {};
  return ParseJsonObject(std::string_view(answer).substr(3));
}

std::vector<std::string> SandboxProcess::RatedOrders() const {
  std::vector<std::string> out;
  for (const auto& v : State().value("ratings").toArray()) out.push_back(ToStd(v.toObject().value("order")));
  return out;
}

}  // namespace rovanta::test
