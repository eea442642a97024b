#include "market.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "avatar.h"
#include "codec.h"

namespace sandbox {

std::string LocalTimeText(std::chrono::system_clock::time_point t) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The Date header's form: "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDateText(std::chrono::system_clock::time_point t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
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

Market::Order Market::MakeOrder(const SeedOrder& s, std::chrono::system_clock::time_point base) const {
  Order o;
  o.seed = s;
  auto deal = base - std::chrono::seconds(static_cast<long long>(s.dealAgoSeconds));
  o.dealEpoch = std::chrono::duration_cast<std::chrono::seconds>(deal.time_since_epoch()).count();
  o.dealTime = LocalTimeText(deal);
  o.createTime = LocalTimeText(deal - std::chrono::hours(72));
  o.payTime = LocalTimeText(deal - std::chrono::hours(72) + std::chrono::minutes(3));
  return o;
}

void Market::ResetState() {
  orders_.clear();
  for (const auto& s : seed_.orders) orders_.push_back(MakeOrder(s, start_));
  ratings_.clear();
  sessions_.clear();
  faults_.clear();
  failRatings_.clear();
  securityPassed_ = false;
  avatarKind_ = seed_.avatar;
  nextHour_ = 0;
  simNow_.reset();
  newlyLeft_.clear();
  postsWithoutLogin_ = 0;
  formsWithoutLogin_ = 0;
  repeatPosts_ = 0;
  faultsMet_.clear();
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

}  // namespace

// The first label of a Host name under the domain ("www", "trade", ...); the bare domain is www.
std::string Market::HostLabel(const std::string& host) {
  std::string name = host.substr(0, host.rfind(':') == std::string::npos || host.back() == ']' ? host.size() : host.rfind(':'));
  for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const std::string suffix = "." + std::string(kDomain);
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return name.substr(0, name.size() - suffix.size());
  return name == kDomain ? "www" : std::string();
}

std::string Market::SessionOf(const std::map<std::string, std::string>& cookies) const {
  auto sid = cookies.find("cookie2");
  auto t = cookies.find("t");
  if (sid == cookies.end() || t == cookies.end()) return {};
  auto s = sessions_.find(sid->second);
  return s != sessions_.end() && s->second.t == t->second ? sid->second : std::string();
}

void Market::Handle(const HttpRequest& req, HttpResponse& res) {
  const std::string label = HostLabel(req.Header("Host"));
  if (label == "admin") return AdminChannel(req, res);

  Ctx c{req, label, ParseCookieHeader(req), {}, {}};
  std::string faultName;
  std::string date;
  {
    std::lock_guard<std::mutex> lock(mu_);
    date = HttpDateText(Now());  // the simulated clock's, as a marketplace whose clock is ahead
    c.sid = SessionOf(c.cookies);
    const std::optional<Fault> fault = TakeFault(c);
    if (fault) {
      faultName = fault->kind;
      ++faultsMet_[fault->target + ":" + fault->kind];
    }
    if (!fault || !AnswerInsteadOfPage(*fault, c, res)) {
      Route(c, res);
      ShapeReply(fault, req, res);
    }
  }
  if (req.tls || label == "err") res.SetHeader("Cache-Control", "no-cache");
  res.SetHeader("Date", date);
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

}  // namespace sandbox
