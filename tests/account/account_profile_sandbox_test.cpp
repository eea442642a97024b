#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "account/account_profile.h"
#include "account/avatar_icon.h"
#include "support/sandbox_shell.h"

namespace rovanta {
namespace {

class ProfileSandboxTest : public test::SandboxShellTest {
 protected:
  void StartLoggedIn(const std::string& seedFile = {}) {
    Start(seedFile);  // by default the default seed: 40 orders
    shell.globals.SellerUserId.clear();  // the profile read is what sets it
    home = Get(test::SandboxHost::kHome, "/my_taobao.htm");
    ASSERT_FALSE(home.empty());
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(programDir.File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(programDir.File(name), std::ios::binary) << bytes;
  }
  // Board pixel (x, y), y from the top, as the icon stores it.
  static Rgb IconPixel(const std::string& icon, int x, int y) {
    const size_t at = kIconColourDataOffset + (static_cast<size_t>(31 - y) * 32 + x) * 3;
    return {static_cast<uint8_t>(icon[at + 2]), static_cast<uint8_t>(icon[at + 1]), static_cast<uint8_t>(icon[at])};
  }
  // The sandbox's avatar: red, green / blue, white quadrants (the fixtures' last one is yellow).
  static void ExpectQuadrants(const std::string& icon, int tolerance, Rgb bottomRight = {255, 255, 255}) {
    ASSERT_EQ(icon.size(), kAvatarIconBytes);
    const struct {
      int x, y;
      Rgb colour;
    } probes[] = {{4, 4, {255, 0, 0}}, {27, 4, {0, 255, 0}}, {4, 27, {0, 0, 255}}, {27, 27, bottomRight}};
    for (const auto& p : probes) {
      const Rgb got = IconPixel(icon, p.x, p.y);
      EXPECT_LE(std::abs(got.r - p.colour.r), tolerance) << p.x << "," << p.y;
      EXPECT_LE(std::abs(got.g - p.colour.g), tolerance) << p.x << "," << p.y;
      EXPECT_LE(std::abs(got.b - p.colour.b), tolerance) << p.x << "," << p.y;
    }
    EXPECT_EQ(icon.substr(kIconMaskOffset), std::string(128, '\0'));
  }

  std::string home;
};

TEST_F(ProfileSandboxTest, FirstLoginFillsEveryGlobalWritesTheDefaultsAndStartsTheQuery) {
  StartLoggedIn();
  ReadAccountProfile(shell, home);

  const Globals& g = shell.globals;
  const std::string nick = Local(sb->SellerNick());
  EXPECT_EQ(g.SellerNick, nick);
  EXPECT_EQ(g.SellerUserId, sb->SellerUserId());
  EXPECT_EQ(g.GeneralGoodReview, Local(txt::kDefaultGoodReview));
  EXPECT_EQ(g.GeneralBadReview, Local(txt::kDefaultBadReview));
  EXPECT_EQ(g.AutoRateDays, 5);
  EXPECT_EQ(g.ActiveListName, Local(txt::kList1Name));
  EXPECT_EQ(ReadFile(sb->SellerNick() + "_好评 .TXT"), Local(txt::kDefaultGoodReview));
  EXPECT_EQ(ReadFile(sb->SellerNick() + "_差评 .TXT"), Local(txt::kDefaultBadReview));

  // The avatar as downloaded, its icon on the window and the tray.
  const auto avatars = sb->RequestsTo("avatar", "/avatar/getAvatar.do");
  ASSERT_EQ(avatars.size(), 1u);
  EXPECT_EQ(avatars[0].method, "GET");
  EXPECT_EQ(avatars[0].query, "userId=" + sb->SellerUserId() + "&width=80&height=80&type=sns");
  EXPECT_EQ(g.SellerAvatarImage.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(shell.main.画板1.Picture(), g.SellerAvatarImage);
  EXPECT_EQ(shell.main.图片框1.Picture(), g.SellerAvatarImage);
  ExpectQuadrants(shell.main.window.IconBytes(), 0);
  EXPECT_EQ(shell.main.托盘图标1.IconBytes(), shell.main.window.IconBytes());
  // Its first line; the second says what the tool did.
  EXPECT_EQ(shell.main.托盘图标1.Tip().substr(0, shell.main.托盘图标1.Tip().find('\n')), nick);
  EXPECT_EQ(shell.main.标签1.Caption(), nick);
  EXPECT_EQ(shell.main.window.Title(), nick);
  EXPECT_TRUE(shell.main.超级按钮3.IsEnabled());

  // Then the query: three pages and the deadlines.
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 3u);
  EXPECT_EQ(shell.main.超级列表框1.RowCount() + shell.main.超级列表框2.RowCount(), 40);
  EXPECT_EQ(StatusCount(txt::kReadingDeadlines), 1);
  EXPECT_FALSE(DetailRequests().empty());
  EXPECT_FALSE(shell.main.超级列表框1.Text(0, 2).empty());
}

TEST_F(ProfileSandboxTest, LaterLoginKeepsTheStoredTextsAndThreshold) {
  StartLoggedIn();
  const std::string good = Local("谢谢惠顾\r\n欢迎再来");
  const std::string bad = Local("请联系客服");
  WriteFile(sb->SellerNick() + "_好评 .TXT", good);
  WriteFile(sb->SellerNick() + "_差评 .TXT", bad);
  WriteFile("Conifg.ini", "[" + Local(sb->SellerNick()) + "]\r\n" + Local("自动评价时间") + "=3\r\n");
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));  // the lists are not the point here

  ReadAccountProfile(shell, home);
  EXPECT_EQ(shell.globals.GeneralGoodReview, good);
  EXPECT_EQ(shell.globals.GeneralBadReview, bad);
  EXPECT_EQ(shell.globals.AutoRateDays, 3);
  EXPECT_EQ(ReadFile(sb->SellerNick() + "_好评 .TXT"), good);
  EXPECT_EQ(ReadFile(sb->SellerNick() + "_差评 .TXT"), bad);
}

TEST_F(ProfileSandboxTest, JpegAvatarMakesTheIconToo) {
  StartLoggedIn();
  ASSERT_EQ(sb->Command("avatar jpeg").substr(0, 2), "ok");
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));
  ReadAccountProfile(shell, home);
  EXPECT_EQ(shell.globals.SellerAvatarImage.substr(0, 3), "\xFF\xD8\xFF");
  ExpectQuadrants(shell.main.window.IconBytes(), 12);
}

// The avatar service answers with the picture file itself, whatever its format.
class OtherAvatarFormatTest : public ProfileSandboxTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherAvatarFormatTest, MakesTheIconToo) {
  const std::string picturePath = std::string(test::kDataDir) + "/account/" + GetParam();
  test::TempDir seedDir;
  std::string seed = test::TempDir::Read(test::OrdersSeed("five_orders.json"));
  const std::string kind = "\"avatar\": \"png\"";
  ASSERT_NE(seed.find(kind), std::string::npos);
  seed.replace(seed.find(kind), kind.size(), "\"avatar\": \"" + picturePath + "\"");
  test::TempDir::Write(seedDir.File("seed.json"), seed);
  StartLoggedIn(seedDir.File("seed.json"));
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));

  ReadAccountProfile(shell, home);
  EXPECT_EQ(shell.globals.SellerAvatarImage, test::TempDir::Read(picturePath));
  ExpectQuadrants(shell.main.window.IconBytes(), 0, {255, 255, 0});
  EXPECT_EQ(shell.main.托盘图标1.IconBytes(), shell.main.window.IconBytes());
}

INSTANTIATE_TEST_SUITE_P(Avatars, OtherAvatarFormatTest,
                         ::testing::Values("quadrants.gif", "quadrants.webp", "quadrants.bmp"));

TEST_F(ProfileSandboxTest, FailedAvatarDownloadLeavesTheBoardColourAndGoesOn) {
  StartLoggedIn();
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kAvatar, "error"));
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));
  ReadAccountProfile(shell, home);
  const std::string& icon = shell.main.window.IconBytes();
  ASSERT_EQ(icon.size(), kAvatarIconBytes);
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 32; x += 7) EXPECT_EQ(IconPixel(icon, x, y), kBoardBackground);
  EXPECT_TRUE(shell.main.超级按钮3.IsEnabled());
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 1u);
}

// A user id that is not digits goes into no address and no request body; the seller is told
// that the account could not be read and gets the browser back, and the next home page is read
// afresh.
TEST_F(ProfileSandboxTest, UserIdThatIsNotDigitsIsNeverSentAndTheSellerIsToldWhy) {
  StartLoggedIn();
  const std::string good = home;
  const std::string id = "value=\"" + sb->SellerUserId() + "\"";
  const size_t at = home.find(id);
  ASSERT_NE(at, std::string::npos);
  home.replace(at, id.size(), "value=\"1&pageNum=99\"");
  shell.main.状态条1.SetText(1, Local(txt::kLoggedInReading));
  browser.visible = false;  // hidden when the home page began to load
  sb->ClearLog();
  ReadAccountProfile(shell, home);
  EXPECT_TRUE(sb->RequestLog().empty());
  EXPECT_EQ(shell.main.状态条1.Text(1), Local("无法读取帐号信息，请重新登录。"));
  EXPECT_TRUE(browser.visible);
  ASSERT_FALSE(browser.calls.empty());
  EXPECT_EQ(browser.calls.back(), "top");
  EXPECT_TRUE(shell.globals.SellerNick.empty());
  EXPECT_TRUE(test::TempDir::EntriesOf(programDir.path()).empty());

  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));
  ReadAccountProfile(shell, good);
  EXPECT_EQ(shell.globals.SellerNick, Local(sb->SellerNick()));
  EXPECT_EQ(shell.globals.SellerUserId, sb->SellerUserId());
  EXPECT_EQ(sb->RequestsTo("trade", "/trade/itemlist/list_sold_items.htm").size(), 1u);
}

TEST_F(ProfileSandboxTest, PageWithoutProfileChangesNothing) {
  StartLoggedIn();
  const std::string loginPage = Get(test::SandboxHost::kLogin, "/member/login.jhtml");
  sb->ClearLog();
  ReadAccountProfile(shell, loginPage);
  EXPECT_TRUE(shell.globals.SellerNick.empty());
  EXPECT_TRUE(sb->RequestLog().empty());
  EXPECT_TRUE(test::TempDir::EntriesOf(programDir.path()).empty());
  EXPECT_FALSE(shell.main.超级按钮3.IsEnabled());
}

}  // namespace
}  // namespace rovanta
