#pragma once
// A Shell logged in to the marketplace sandbox through the real HttpRequester and CookieStore,
// with test doubles for the browser, the event loop and the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "support/orders_fixture.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "support/sandbox_login.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"

namespace rovanta::test {

inline std::string OrdersSeed(const std::string& name) { return std::string(kDataDir) + "/orders/" + name; }

// The default seed with the seller renamed (nick in UTF-8), written into dir; its path.
inline std::string SeedWithSellerNamed(const std::string& nick, const TempDir& dir) {
  QFile in(QString::fromUtf8(std::string(kDataDir) + "/../../sandbox/seed/default.json"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
  QJsonObject seller = seed["seller"].toObject();
  seller["nick"] = QString::fromStdString(nick);
  seed["seller"] = seller;
  const std::string path = dir.File("seed.json");
  TempDir::Write(path, QJsonDocument(seed).toJson().toStdString());
  return path;
}

class SandboxShellTest : public ShellFixture {
 protected:
  // Starts the sandbox and logs the seller in; the Shell's user id is the seller's.
  void Start(const std::string& seedFile = {}, HttpOptions options = {}) {
    sb = LogInToSandbox(shell, cookies, seedFile, options);
    ASSERT_TRUE(sb);
    shell.programDir = programDir.path();
    shell.services.cookies = &cookies;
    shell.globals.SellerUserId = sb->SellerUserId();
  }

  std::string Get(SandboxHost host, const std::string& pathAndQuery) {
    HttpRequester& r = *shell.globals.HttpRequester;
    r.Open("get", sb->Url(host, pathAndQuery));
    r.Send();
    return r.ResponseBody();
  }

  // Order numbers asked for on the detail page, in order.
  std::vector<std::string> DetailRequests() const {
    std::vector<std::string> out;
    for (const auto& r : sb->RequestsTo("trade", "/trade/detail/trade_item_detail.htm")) out.push_back(r.query);
    return out;
  }

  static std::string Order(int i) { return std::to_string(3188000000000000000LL + i); }
  static std::vector<std::string> Orders(std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int i : ids) out.push_back(Order(i));
    return out;
  }

  TempDir programDir;
  CookieStore cookies;
  std::unique_ptr<SandboxProcess> sb;
};

}  // namespace rovanta::test
