// The fault switches: which request a fault hits, the replies that stand in for a page, and the
// changes made to a page's reply on its way out.
#include <cctype>
#include <cstdlib>

#include "codec.h"
#include "fault_kinds.h"
#include "market.h"

namespace sandbox {
namespace {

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
    if (it->second.after > 0) {
      --it->second.after;
      return std::nullopt;
    }
    Fault f = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return f;
  }
  return std::nullopt;
}

bool Market::AnswerInsteadOfPage(const Fault& fault, Ctx& c, HttpResponse& res) const {
  const std::string& k = fault.kind;
  if (k == "empty") {
    res.SetHeader("Content-Type", "text/html; charset=gbk");
  } else if (k == "reset") {
    res.action = HttpResponse::Action::kReset;
  } else if (k == "error") {
    res.status = 500;
    Html(res, "<html><head><title>500</title></head><body>Internal Server Error</body></html>", "utf-8");
  } else if (k == "redirect-error") {
    Redirect(res, ErrorPageUrl());
  } else if (k == "redirect-http") {
    // The same page on the plain port, which answers only the error host.
    const std::string plainHost = c.label + "." + std::string(kDomain) + ":" + std::to_string(config_.httpPort);
    Redirect(res, "http://" + plainHost + c.req.target);
    const int s = fault.status;
    res.status = s == 301 || s == 302 || s == 303 || s == 308 ? s : 307;
  } else {
    if (k == "missing") c.missingField = fault.field.empty() ? "needRateNum" : fault.field;
    return false;
  }
  return true;
}

void Market::ShapeReply(const std::optional<Fault>& fault, const HttpRequest& req, HttpResponse& res) {
  bool text = res.body.size() > 0 && res.action == HttpResponse::Action::kSend;
  bool isText = false;
  for (const auto& [n, v] : res.headers)
    if (n == "Content-Type" && v.rfind("text/", 0) == 0) isText = true;
  const std::string kind = fault ? fault->kind : std::string();
  if (kind == "big") res.body += Filler(fault->size);
  if (kind == "stall") res.delayMs = fault->ms;
  if (kind == "status") res.status = fault->status;
  // The page's handler has run (a rating is recorded), and the reply never comes.
  if (kind == "reset-after") res.action = HttpResponse::Action::kReset;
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

std::string Market::SetFault(const std::vector<std::string>& args) {
  if (args.size() < 2) return "error usage: fault TARGET KIND [ms=N] [size=N] [status=N] [field=NAME] [times=N] [after=N]";
  Fault f;
  f.target = args[0];
  f.kind = args[1];
  if (!IsFaultKind(f.kind)) return "error unknown fault kind " + f.kind;
  bool sizeGiven = false;
  for (size_t i = 2; i < args.size(); ++i) {
    size_t eq = args[i].find('=');
    if (eq == std::string::npos) return "error bad option " + args[i];
    std::string k = args[i].substr(0, eq), v = args[i].substr(eq + 1);
    if (k == "ms") {
      f.ms = std::atoi(v.c_str());
    } else if (k == "size") {
      f.size = std::atoll(v.c_str());
      sizeGiven = true;
    } else if (k == "status") {
      f.status = std::atoi(v.c_str());
    } else if (k == "field") {
      f.field = v;
    } else if (k == "times") {
      f.times = std::atoi(v.c_str());
    } else if (k == "after") {
      f.after = std::atoi(v.c_str());
    } else {
      return "error unknown option " + k;
    }
  }
  if (f.kind == "gzip-bomb" && !sizeGiven) f.size = 1LL << 30;
  if (f.times == 0) {
    faults_.erase(f.target);
    return "ok";
  }
  faults_[f.target] = f;
  return "ok";
}

}  // namespace sandbox
