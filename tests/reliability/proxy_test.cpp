// Behind a proxy, as the browser is: the sold-order query and the deadline reader reach a
// marketplace that only the proxy can reach, and the seller sees both lists filled.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "orders/sold_orders.h"
#include "support/reliability_fixture.h"
#include "support/loopback_proxy.h"
#include "test_paths.h"

namespace rovanta::test {
namespace {

class BehindAProxy : public MarketShellTest {};

TEST_F(BehindAProxy, TheListsFillThroughTheProxyTheSystemNames) {
  StartSandbox(std::string(kDataDir) + "/reliability/seed.json");
  ASSERT_FALSE(HasFatalFailure());
  int unrated = 0, buyerRated = 0;
  for (const auto& v : sb->State().value("orders").toArray()) {
    (v.toObject().value("buyerRated").toBool() ? buyerRated : unrated) += 1;
  }
  // Straight to its port the trade host answers no TLS (that is the sandbox's plain-http
  // listener); the proxy tunnels every connection to the sandbox's HTTPS port.
  LoopbackProxy proxy(sb->Port());
  const std::string trade = sb->HostName(SandboxHost::kTrade) + ":" + std::to_string(sb->HttpPort());
  shell.endpoints.trade = trade;
  // The marketplace's hosts are loopback names here, which go direct unless told otherwise.
  ProxyEnvironment env("http://127.0.0.1:" + std::to_string(proxy.Port()), "<-loopback>");

  QuerySoldOrders(shell, 1);

  EXPECT_EQ(shell.main.超级列表框1.RowCount(), unrated);
  EXPECT_EQ(shell.main.超级列表框2.RowCount(), buyerRated);
  EXPECT_EQ(Status(), Local(txt::kReadingDone));
  const std::vector<std::string> heads = proxy.Heads();
  ASSERT_FALSE(heads.empty());
  for (const std::string& head : heads) {
    EXPECT_EQ(head.rfind("CONNECT " + trade + " HTTP/1.1", 0), 0u) << head;
  }
}

}  // namespace
}  // namespace rovanta::test
