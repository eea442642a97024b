#include "market.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>

#include "avatar.h"
#include "codec.h"
#include "json.h"

namespace sandbox {

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

Market::Market(Seed seed, MarketConfig config) : seed_(std::move(seed)), config_(std::move(config)) {
  std::string error;
  log_.Open(config_.stateDir + "/requests.jsonl", error);
  avatarPng_ = AvatarPng();
  avatarJpeg_ = AvatarJpeg();
  if (seed_.avatar != "png" && seed_.avatar != "jpeg") {
    std::ifstream in(seed_.avatar, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    avatarFile_ = ss.str();
  }
  start_ = std::chrono::system_clock::now();
  ResetState();
}

void Market::ResetState() {
  orders_.clear();
  for (const auto& s : seed_.orders) {
    Order o;
    o.seed = s;
    auto deal = start_ - std::chrono::seconds(static_cast<long long>(s.dealAgoSeconds));
    o.dealEpoch = std::chrono::duration_cast<std::chrono::seconds>(deal.time_since_epoch()).count();
    o.dealTime = LocalTimeText(deal);
    o.createTime = LocalTimeText(deal - std::chrono::hours(72));
    o.payTime = LocalTimeText(deal - std::chrono::hours(72) + std::chrono::minutes(3));
    orders_.push_back(std::move(o));
  }
  ratings_.clear();
  sessions_.clear();
  faults_.clear();
  failRatings_.clear();
  securityPassed_ = false;
  avatarKind_ = seed_.avatar;
}

std::string Market::Host(std::string_view label) const {
  int port = label == "err" ? config_.httpPort : config_.port;
  return std::string(label) + "." + std::string(kDomain) + ":" + std::to_string(port);
}

std::string Market::Https(std::string_view label, std::string_view pathAndQuery) const {
  return "https://" + Host(label) + std::string(pathAndQuery);
}

std::string Market::ErrorPageUrl() const { return "http://" + Host("err") + "/error2.html"; }

void Market::Redirect(HttpResponse& res, const std::string& location) {
  res.status = 302;
  res.SetHeader("Location", location);
  res.SetHeader("Content-Type", "text/html; charset=utf-8");
  res.body = "<html><body><a href=\"" + HtmlEscape(location) + "\">moved</a></body></html>";
}

void Market::Html(HttpResponse& res, std::string body, std::string_view charset) {
  res.SetHeader("Content-Type", "text/html; charset=" + std::string(charset));
  res.body = std::move(body);
}

void Market::LoginRedirect(HttpResponse& res) const { Redirect(res, Https("login", "/member/login.jhtml")); }

Market::Order* Market::FindOrder(std::string_view number) {
  for (auto& o : orders_)
    if (o.seed.order == number) return &o;
  return nullptr;
}

Market::Order* Market::FindByParent(std::string_view parentTradeId) {
  for (auto& o : orders_)
    if (o.seed.parentTradeId == parentTradeId) return &o;
  return nullptr;
}

namespace {

std::map<std::string, std::string> ParseCookieHeader(const HttpRequest& req) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : req.headers) {
    if (!EqualsNoCase(name, "Cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string_view pair = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
      size_t eq = pair.find('=');
      if (pair.empty()) continue;
      std::string n(pair.substr(0, eq));
      std::string v = eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
      out.emplace(n, v);  // the first of a name counts
    }
  }
  return out;
}

bool AcceptsGzip(const HttpRequest& req) {
  std::string ae = req.Header("Accept-Encoding");
  for (auto& ch : ae) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  std::string compact;
  for (char ch : ae)
    if (ch != ' ') compact += ch;
  size_t p = compact.find("gzip");
  if (p == std::string::npos) return false;
  std::string rest = compact.substr(p + 4);
  if (rest.rfind(";q=", 0) != 0) return true;
  std::string q = rest.substr(3, rest.find(',') == std::string::npos ? std::string::npos : rest.find(',') - 3);
  bool refused = !q.empty() && q.find_first_not_of("0.") == std::string::npos;
  return !refused;
}

std::string Filler(long long size) {
  std::string out = "\n<!-- ";
  static const std::string kLine = "filler filler filler filler filler filler filler filler filler filler\n";
  while (out.size() + kLine.size() + 4 < static_cast<size_t>(size)) out += kLine;
  out += " -->";
  return out;
}

}  // namespace

std::vector<std::string> Market::TargetNames(const Ctx& c) const {
  const std::string& p = c.req.path;
  const std::string& m = c.req.method;
  std::vector<std::string> names;
  if (c.label == "avatar" && p == "/avatar/getAvatar.do") names.push_back("avatar");
  if (c.label == "trade" && p == "/trade/itemlist/list_sold_items.htm") names.push_back(m == "POST" ? "query" : "keepalive");
  if (c.label == "trade" && p == "/trade/detail/trade_item_detail.htm") names.push_back("detail");
  if (c.label == "rate" && p == "/remarkBuyer.jhtml") names.push_back(m == "POST" ? "rate" : "form");
  if (c.label == "www" && p == "/my_taobao.htm") names.push_back("home");
  if (c.label == "login" && p == "/member/login.jhtml") names.push_back("login");
  names.push_back(c.label + ":" + p);
  return names;
}

std::optional<Market::Fault> Market::TakeFault(const Ctx& c) {
  for (const auto& name : TargetNames(c)) {
    auto it = faults_.find(name);
    if (it == faults_.end()) continue;
    Fault f = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

void Market::Handle(const HttpRequest& req, HttpResponse& res) {
  std::string host = req.Header("Host");
  std::string name = host.substr(0, host.rfind(':') == std::string::npos || host.back() == ']' ? host.size() : host.rfind(':'));
  for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  std::string label;
  std::string suffix = "." + std::string(kDomain);
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    label = name.substr(0, name.size() - suffix.size());
  else if (name == kDomain)
    label = "www";

  if (label == "admin") {
    // The control channel over HTTPS: one command per body line (or GET /state).
    std::string answer;
    if (req.method == "GET") {
      answer = Control("state", false);
    } else {
      std::istringstream lines(req.body);
      std::string line;
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) answer += Control(line, false) + "\n";
      }
    }
    res.SetHeader("Content-Type", "text/plain; charset=utf-8");
    res.body = answer;
    return;
  }

  Ctx c{req, label, ParseCookieHeader(req), {}, {}};
  std::string faultName;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto sid = c.cookies.find("cookie2");
    auto t = c.cookies.find("t");
    if (sid != c.cookies.end() && t != c.cookies.end()) {
      auto s = sessions_.find(sid->second);
      if (s != sessions_.end() && s->second.t == t->second) c.sid = sid->second;
    }
    std::optional<Fault> fault = TakeFault(c);
    bool handled = false;
    if (fault) {
      faultName = fault->kind;
      const std::string& k = fault->kind;
      if (k == "empty") {
        res.SetHeader("Content-Type", "text/html; charset=gbk");
        handled = true;
      } else if (k == "reset") {
        res.action = HttpResponse::Action::kReset;
        handled = true;
      } else if (k == "error") {
        res.status = 500;
        Html(res, "<html><head><title>500</title></head><body>Internal Server Error</body></html>", "utf-8");
        handled = true;
      } else if (k == "redirect-error") {
        Redirect(res, ErrorPageUrl());
        handled = true;
      } else if (k == "redirect-http") {
        // The same page on the plain port, which answers only the error host.
        const std::string plainHost = label + "." + std::string(kDomain) + ":" + std::to_string(config_.httpPort);
        Redirect(res, "http://" + plainHost + req.target);
        const int s = fault->status;
        res.status = s == 301 || s == 302 || s == 303 || s == 308 ? s : 307;
        handled = true;
      } else if (k == "missing") {
        c.missingField = fault->field.empty() ? "needRateNum" : fault->field;
      }
    }
    if (!handled) {
      Route(c, res);
      bool text = res.body.size() > 0 && res.action == HttpResponse::Action::kSend;
      bool isText = false;
      for (const auto& [n, v] : res.headers)
        if (n == "Content-Type" && v.rfind("text/", 0) == 0) isText = true;
      const std::string kind = fault ? fault->kind : std::string();
      if (kind == "big") res.body += Filler(fault->size);
      if (kind == "stall") res.delayMs = fault->ms;
      if (kind == "status") res.status = fault->status;
      if (kind == "forge-cookie" || kind == "expire-cookie") {
        const std::string name = fault->field.empty() ? "cookie2" : fault->field;
        const std::string scope = "; Domain=" + std::string(kDomain) + "; Path=/";
        const std::string past = "; Expires=Thu, 01 Jan 1970 00:00:01 GMT";
        res.SetHeader("Set-Cookie", kind == "forge-cookie" ? name + "=forged" + scope + "; Secure"
                                                           : name + "=deleted" + scope + past);
      }
      if (kind == "gzip-bomb") {
        res.body = GzipBomb(fault->size);
        res.SetHeader("Content-Encoding", "gzip, gzip");
      } else if (kind == "gzip-corrupt" || kind == "gzip-truncated") {
        std::string z = Gzip(res.body);
        if (kind == "gzip-truncated") {
          z.resize(z.size() / 2);
        } else {
          for (size_t i = z.size() / 3; i < z.size() * 2 / 3; i += 7) z[i] = char(~z[i]);
        }
        res.body = z;
        res.SetHeader("Content-Encoding", "gzip");
      } else if (text && isText && AcceptsGzip(req)) {
        res.body = Gzip(res.body);
        res.SetHeader("Content-Encoding", "gzip");
      }
      if (kind == "truncated") res.cutAfter = static_cast<long long>(res.body.size() / 2);
    }
  }
  if (req.tls || label == "err") res.SetHeader("Cache-Control", "no-cache");
  log_.Append(req, label, res.action == HttpResponse::Action::kReset ? 0 : res.status, faultName);
}

void Market::Route(Ctx& c, HttpResponse& res) {
  const std::string& p = c.req.path;
  const std::string& m = c.req.method;
  const std::string& l = c.label;
  bool post = m == "POST";
  if (!c.req.tls && l != "err") {
    // The plain port serves only the error host.
    res.status = 404;
    Html(res, "<html><body>not here</body></html>", "utf-8");
    return;
  }
  if (l == "www") {
    if (p == "/my_taobao.htm") return HomePage(c, res);
    if (p == "/" || p.empty()) return Redirect(res, Https("www", "/my_taobao.htm"));
    if (p == "/error.htm") return Redirect(res, ErrorPageUrl());
  } else if (l == "login") {
    if (p == "/member/login.jhtml") return post ? LoginPost(c, res) : LoginPage(c, res, {});
    if (p == "/member/logout.jhtml") {
      sessions_.erase(c.sid);
      return LoginRedirect(res);
    }
  } else if (l == "sec") {
    if (p == "/query.htm") return post ? SecurityPost(c, res) : SecurityPage(c, res, {});
  } else if (l == "archive") {
    if (p == "/trade/detail/trade_item_detail.htm") return ArchivePage(c, res);
  } else if (l == "err") {
    if (p == "/error2.html") return ErrorPage(c, res);
  } else if (l == "trade") {
    if (p == "/trade/itemlist/list_sold_items.htm") return post ? SoldItemsQuery(c, res) : SoldItemsPage(c, res, 1, {});
    if (p == "/trade/detail/trade_item_detail.htm") return DetailPage(c, res);
  } else if (l == "rate") {
    if (p == "/remarkBuyer.jhtml") return post ? RatingPost(c, res) : RatingForm(c, res);
    if (p == "/RateDetailSeller.htm") return RateDetailPage(c, res);
    if (p == "/myRate.htm") return MyRatePage(c, res);
  } else if (l == "avatar") {
    if (p == "/avatar/getAvatar.do") return AvatarImage(c, res);
  }
  res.status = 404;
  Html(res, "<html><head><title>404</title></head><body>page not found</body></html>", "utf-8");
}

std::vector<std::string> Market::NewSession() {
  std::string sid = RandomHex(16);
  Session s{RandomHex(12), RandomHex(8)};
  sessions_[sid] = s;
  std::string domain = "; Domain=" + std::string(kDomain) + "; Path=/";
  // Secure ones, HttpOnly or not, and two without Secure that the http:// form of the
  // cookie domain reaches (the logout expires those through it).
  return {
      "cookie2=" + sid + domain + "; Secure; HttpOnly",
      "t=" + s.t + domain + "; HttpOnly",
      "_tb_token_=" + s.token + domain + "; Secure",
      "unb=" + seed_.userId + domain + "; Secure; HttpOnly",
      "lgc=" + PercentEncode(seed_.nick) + domain + "; Secure",
      "tracknick=" + PercentEncode(seed_.nick) + domain,
  };
}

std::string Market::StateJson() const {
  std::string out = "{\"orders\":[";
  for (size_t i = 0; i < orders_.size(); ++i) {
    const Order& o = orders_[i];
    out += (i ? "," : "") + std::string("{\"order\":") + JsonQuote(o.seed.order) +
           ",\"parentTradeId\":" + JsonQuote(o.seed.parentTradeId) + ",\"buyer\":" + JsonQuote(o.seed.buyer) +
           ",\"list\":" + (o.seed.buyerRated ? "2" : "1") + ",\"buyerRated\":" + (o.seed.buyerRated ? "true" : "false") +
           ",\"sellerRated\":" + (o.sellerRated ? "true" : "false") + ",\"verify\":" + (o.seed.verify ? "true" : "false") +
           ",\"dealTime\":" + JsonQuote(o.dealTime) + ",\"items\":[";
    for (size_t k = 0; k < o.seed.items.size(); ++k) out += (k ? "," : "") + JsonQuote(o.seed.items[k].id);
    out += "]}";
  }
  out += "],\"ratings\":[";
  for (size_t i = 0; i < ratings_.size(); ++i) {
    const Rating& r = ratings_[i];
    out += (i ? "," : "") + std::string("{\"order\":") + JsonQuote(r.order) + ",\"parentTradeId\":" + JsonQuote(r.parentTradeId) +
           ",\"time\":" + JsonQuote(r.time) + ",\"items\":[";
    for (size_t k = 0; k < r.items.size(); ++k)
      out += (k ? "," : "") + std::string("{\"id\":") + JsonQuote(r.items[k].id) + ",\"score\":" + JsonQuote(r.items[k].score) +
             ",\"content\":" + JsonQuote(r.items[k].content) + ",\"content_b64\":\"" + Base64(r.items[k].content) + "\"}";
    out += "]}";
  }
  out += "],\"sessions\":" + std::to_string(sessions_.size()) + ",\"securityPassed\":" + (securityPassed_ ? "true" : "false") +
         ",\"avatar\":" + JsonQuote(avatarKind_) + ",\"faults\":[";
  bool first = true;
  for (const auto& [target, f] : faults_) {
    out += (first ? "" : ",") + std::string("{\"target\":") + JsonQuote(target) + ",\"kind\":" + JsonQuote(f.kind) +
           ",\"times\":" + std::to_string(f.times) + "}";
    first = false;
  }
  out += "]}";
  return out;
}

std::string Market::Control(std::string_view lineView, bool privileged) {
  std::istringstream in{std::string(lineView)};
  std::string cmd;
  in >> cmd;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);

  std::lock_guard<std::mutex> lock(mu_);
  if (cmd == "ping") return "ok";
  if (cmd == "seed")
    return "ok {\"nick\":" + JsonQuote(seed_.nick) + ",\"userId\":" + JsonQuote(seed_.userId) +
           (privileged ? ",\"password\":" + JsonQuote(seed_.password) : std::string()) +
           ",\"securityCode\":" + JsonQuote(seed_.securityCode) + "}";
  if (cmd == "state") return "ok " + StateJson();
  if (cmd == "fault") {
    static const std::vector<std::string> kKinds = {"empty",          "stall",  "reset", "gzip-corrupt", "gzip-truncated",
                                                    "status",         "error",  "big",   "missing",      "redirect-error",
                                                    "truncated",      "redirect-http", "gzip-bomb", "forge-cookie",
                                                    "expire-cookie"};
    if (args.size() < 2) return "error usage: fault TARGET KIND [ms=N] [size=N] [status=N] [field=NAME] [times=N]";
    Fault f;
    f.target = args[0];
    f.kind = args[1];
    bool known = false;
    for (const auto& k : kKinds) known = known || k == f.kind;
    if (!known) return "error unknown fault kind " + f.kind;
    bool sizeGiven = false;
    for (size_t i = 2; i < args.size(); ++i) {
      size_t eq = args[i].find('=');
      if (eq == std::string::npos) return "error bad option " + args[i];
      std::string k = args[i].substr(0, eq), v = args[i].substr(eq + 1);
      if (k == "ms") f.ms = std::atoi(v.c_str());
      else if (k == "size") {
        f.size = std::atoll(v.c_str());
        sizeGiven = true;
      }
      else if (k == "status") f.status = std::atoi(v.c_str());
      else if (k == "field") f.field = v;
      else if (k == "times") f.times = std::atoi(v.c_str());
      else return "error unknown option " + k;
    }
    if (f.kind == "gzip-bomb" && !sizeGiven) f.size = 1LL << 30;
    if (f.times == 0) {
      faults_.erase(f.target);
      return "ok";
    }
    faults_[f.target] = f;
    return "ok";
  }
  if (cmd == "clear-fault" && args.size() == 1) {
    faults_.erase(args[0]);
    return "ok";
  }
  if (cmd == "clear-faults") {
    faults_.clear();
    return "ok";
  }
  if (cmd == "logout") {
    sessions_.clear();
    return "ok";
  }
  if (cmd == "pass-security") {
    securityPassed_ = true;
    return "ok";
  }
  if (cmd == "clear-log") {
    log_.Clear();
    return "ok";
  }
  if (cmd == "reset") {
    ResetState();
    log_.Clear();
    return "ok";
  }
  if (cmd == "avatar" && args.size() == 1 && (args[0] == "png" || args[0] == "jpeg")) {
    avatarKind_ = args[0];
    return "ok";
  }
  if (cmd == "login") {
    std::string out = "ok {\"cookies\":[";
    auto cookies = NewSession();
    for (size_t i = 0; i < cookies.size(); ++i) out += (i ? "," : "") + JsonQuote(cookies[i]);
    return out + "]}";
  }
  if (auto answer = OrderControl(cmd, args)) return *answer;
  return "error unknown command " + cmd;
}

}  // namespace sandbox
