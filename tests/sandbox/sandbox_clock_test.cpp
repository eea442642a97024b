// The sandbox on a simulated clock: a scenario's hours are played once each, in order, as the
// clock passes them; orders past their rating window leave the query and their forms say so.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

#include "curl_session.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"

namespace rovanta::test {
namespace {

class SandboxClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);  // the sandbox's local time, without summer time
    SandboxProcess::Options options;
    options.seedFile = std::string(kDataDir) + "/sandbox/small_seed.json";
    options.extraArgs = {"--scenario", std::string(kDataDir) + "/sandbox/scenario.json"};
    sb = SandboxProcess::Start(options);
    ASSERT_TRUE(sb);
  }

  // The clock command's answer as JSON; a test failure when refused.
  QJsonObject Clock(const std::string& localTime) {
    const std::string answer = sb->Command("clock " + localTime);
    EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
    if (answer.rfind("ok ", 0) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer.substr(3))).object();
  }

  QJsonObject Order(const std::string& number) const {
    for (const auto& v : sb->State()["orders"].toArray())
      if (v.toObject()["order"].toString().toStdString() == number) return v.toObject();
    return {};
  }

  static std::vector<std::string> Left(const QJsonObject& answer) {
    std::vector<std::string> out;
    for (const auto& v : answer["left"].toArray())
      out.push_back(v.toObject()["order"].toString().toStdString() + ":" + v.toObject()["why"].toString().toStdString());
    return out;
  }

  std::unique_ptr<SandboxProcess> sb;
};

TEST_F(SandboxClock, PlaysEachScriptedHourOnceWhenTheClockPassesIt) {
  // The seed's deal times count back from the scenario's start.
  EXPECT_EQ(Order("100")["dealTime"].toString().toStdString(), "2026-12-23 02:00:00");
  EXPECT_TRUE(Clock("2027-01-04 08:59:59")["events"].toArray().isEmpty());
  EXPECT_TRUE(Order("300").isEmpty()) << "an hour is played when the clock reaches it";

  Clock("2027-01-04 09:00:00");
  EXPECT_EQ(Order("300")["dealTime"].toString().toStdString(), "2027-01-04 07:00:00") << "dealAgo counts back from its hour";

  EXPECT_EQ(Left(Clock("2027-01-04 10:30:00")), std::vector<std::string>{"200:elsewhere"});
  EXPECT_TRUE(Order("200")["ratedElsewhere"].toBool());
  EXPECT_EQ(sb->State()["ratings"].toArray().size(), 0) << "a rating made elsewhere is none the sandbox received";

  sb->LogIn();
  ASSERT_EQ(sb->State()["sessions"].toInt(), 1);
  const QJsonObject atThree = Clock("2027-01-04 11:00:00");
  ASSERT_EQ(atThree["events"].toArray().size(), 1);
  EXPECT_TRUE(atThree["events"][0]["logout"].toBool());
  EXPECT_EQ(atThree["events"][0]["loginAfter"].toInt(), 45 * 60);
  EXPECT_EQ(sb->State()["sessions"].toInt(), 0);
  ASSERT_EQ(sb->State()["faults"].toArray().size(), 1);
  EXPECT_EQ(sb->State()["faults"][0]["times"].toInt(), 1) << "a scripted fault hits one request unless told";

  // Played once: a second pass of the same hour ends no new login.
  sb->LogIn();
  EXPECT_TRUE(Clock("2027-01-04 11:00:00")["events"].toArray().isEmpty());
  EXPECT_EQ(sb->State()["sessions"].toInt(), 1);
  EXPECT_EQ(sb->Command("clock 2027-01-04 10:59:00").rfind("error", 0), 0u) << "the clock never goes back";
  EXPECT_EQ(sb->Command("clock tomorrow").rfind("error", 0), 0u);
}

TEST_F(SandboxClock, AnOrderPastItsWindowLeavesTheQueryAndItsFormSaysSo) {
  const std::string form = sb->Url(SandboxHost::kRating, "/remarkBuyer.jhtml?tradeID=100");
  // Order 100 was dealt 12 days 6 hours before the start: its window closes 2 days 18 hours in.
  Clock("2027-01-07 01:59:59");
  sb->ClearFaults();  // the scripted ones of the hours passed on the way
  CurlSession curl(*sb);
  ASSERT_TRUE(curl.LogIn());
  EXPECT_NE(curl.Query(1).Body().find("biz_order_id=100"), std::string::npos);
  EXPECT_EQ(Left(Clock("2027-01-07 02:00:00")), std::vector<std::string>{"100:expired"});
  EXPECT_EQ(curl.Query(1).Body().find("biz_order_id=100"), std::string::npos);
  const CurlResult page = curl.Run({form});
  EXPECT_NE(page.out.find(Utf8ToLocal("该订单已超过评价期限")), std::string::npos);
  EXPECT_EQ(Order("100")["left"].toString().toStdString(), "expired");
  EXPECT_GT(Order("100")["leftAt"].toDouble(), 0);
}


// A scripted fault of a kind the sandbox cannot play would pass its hour doing nothing, and a
// soak would prove less than it claims: such a scenario stops the sandbox with a message. (The
// scenario of the tests above, with a known kind, starts.)
TEST(SandboxScenario, AFaultOfAnUnknownKindStopsTheSandboxWithAMessage) {
  TempDir dir;
  const std::string file = dir.File("scenario.json");
  std::ofstream(file) << R"({"start": "2027-01-04 08:00:00", "hours": [)"
                      << R"({"hour": 1, "faults": [{"target": "query", "kind": "stal"}]}]})";
  // Bounded: a sandbox that took the scenario would serve until killed.
  const std::string cmd = "timeout 10 " + std::string(kSandboxExe) + " --port 0 --state " + dir.File("state") +
                          " --seed " + kDataDir + "/sandbox/small_seed.json --scenario " + file + " > " +
                          dir.File("out") + " 2> " + dir.File("err");
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "exit status " << status;
  std::ifstream err(dir.File("err"));
  const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("unknown fault kind stal"), std::string::npos) << message;
}

}  // namespace
}  // namespace rovanta::test
