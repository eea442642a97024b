// The held buyers and the good review pool: what their files hold, and the good text an order
// gets. Through the real files where a file is involved.
#include "config/rule_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "support/file_rights.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::TempDir;
using Texts = std::vector<std::string>;

std::string L(std::string_view utf8) { return Utf8ToLocal(utf8); }

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

struct PoolCase {
  const char* why;
  std::string content;
  Texts texts;
};

std::vector<PoolCase> PoolCases() {
  return {
      {"no file content, no text", "", {}},
      {"one text, no separator", L("好评一"), {L("好评一")}},
      {"CR LF around the separator", L("好评一\r\n---\r\n好评二"), {L("好评一"), L("好评二")}},
      {"LF around the separator", L("好评一\n---\n好评二"), {L("好评一"), L("好评二")}},
      {"line breaks inside a text are the text's", "a\r\nb\n---\nc\nd", {"a\r\nb", "c\nd"}},
      {"the last text keeps its line break at the end", "a\r\n---\r\nb\r\n", {"a", "b\r\n"}},
      {"a separator at the end without a line break", "a\r\n---", {"a"}},
      {"a separator at the end with one", "a\n---\n", {"a"}},
      {"only one line break before a separator is the separator's", "a\r\n\r\n---\r\nb", {"a\r\n", "b"}},
      {"--- inside a line, or with more on its line, is text", "a --- b\r\n----\r\n--- \r\nx---",
       {"a --- b\r\n----\r\n--- \r\nx---"}},
      {"---\\r at the very end is no separator", "a\n---\r", {"a\n---\r"}},
      {"blank texts are no texts", "---\r\n\r\n---\r\n \t\r\n---\r\na\r\n---\r\n---\r\n" + L("　"), {"a"}},
  };
}

TEST(GoodReviewPool, ParsesAndWritesBackTheSameTexts) {
  for (const PoolCase& c : PoolCases()) {
    EXPECT_EQ(ParseGoodReviewPool(c.content), c.texts) << c.why;
    // What is written parses back to the same texts.
    const std::optional<std::string> written = GoodReviewPoolContent(c.texts);
    ASSERT_TRUE(written) << c.why;
    EXPECT_EQ(ParseGoodReviewPool(*written), c.texts) << c.why;
  }
  EXPECT_EQ(GoodReviewPoolContent({"a", "b"}), "a\r\n---\r\nb");
  EXPECT_EQ(ParseGoodReviewPool(*GoodReviewPoolContent({"a\r", "\nb\n", "c\r\n"})), (Texts{"a\r", "\nb\n", "c\r\n"}));
}

TEST(GoodReviewPool, TextsThatWouldNotReadBackAreRefused) {
  const struct {
    const char* why;
    Texts texts;
  } kCases[] = {
      {"an empty text", {"a", ""}},
      {"a blank text", {"a", " \r\n"}},
      {"a separator line inside", {"a\r\n---\r\nb"}},
      {"a separator line at the start", {"---\nb"}},
      {"a separator line alone", {"---"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(GoodReviewPoolContent(c.texts), std::nullopt) << c.why;
}

TEST(GoodReviewForOrder, ReplacesThePlaceholdersAndCutsAtACharacter) {
  const std::string a253(253, 'a');
  const struct {
    const char* why;
    std::string poolText;
    std::string buyer;
    std::string expected;
    bool cut;
  } kCases[] = {
      {"both placeholders", L("谢谢{买家}，订单{订单号}已好评"), L("张三"), L("谢谢张三，订单3188已好评"), false},
      {"every occurrence", L("{买家}{买家}{订单号}"), "b", "bb3188", false},
      {"a replaced name is not searched again", L("{买家}!"), L("{订单号}"), L("{订单号}!"), false},
      // 0x81 0x7B is one character whose trail byte is '{': no placeholder starts inside it.
      {"a trail byte '{' starts no placeholder", "\x81{" + L("买家}"), "b", "\x81{" + L("买家}"), false},
      {"other braces stay", L("{卖家}{订单号"), "b", L("{卖家}{订单号"), false},
      {"exactly at the limit", a253 + L("好"), "b", a253 + L("好"), false},
      {"a double-byte character across the limit goes whole", a253 + "a" + L("好"), "b", a253 + "a", true},
      {"a CR LF across the limit goes whole", a253 + "a\r\n", "b", a253 + "a", true},
      {"a long name is cut too", L("{买家}"), std::string(2, 'x') + Repeat(L("好"), 200),
       std::string(2, 'x') + Repeat(L("好"), 126), true},
  };
  for (const auto& c : kCases) {
    const GoodReviewText got = GoodReviewForOrder({c.poolText}, 0, "fixed", c.buyer, "3188");
    EXPECT_EQ(got.text, c.expected) << c.why;
    EXPECT_EQ(got.cut, c.cut) << c.why;
    EXPECT_LE(got.text.size(), kGoodReviewMaxBytes) << c.why;
  }
}

TEST(GoodReviewForOrder, PlaceCountsRoundThePoolAndNoPoolSendsTheFixedTextAsItStands) {
  const Texts pool = {"one", "two", "three"};
  EXPECT_EQ(GoodReviewForOrder(pool, 1, "fixed", "b", "1").text, "two");
  EXPECT_EQ(GoodReviewForOrder(pool, 4, "fixed", "b", "1").text, "two");
  const std::string fixed = L("欢迎{买家}光临") + std::string(300, 'f');
  const GoodReviewText got = GoodReviewForOrder({}, 7, fixed, "b", "1");
  EXPECT_EQ(got.text, fixed);
  EXPECT_FALSE(got.cut);
}

TEST(HeldBuyers, OneNamePerLineComparedExactly) {
  const struct {
    const char* why;
    std::string content;
    Texts names;
  } kCases[] = {
      {"nothing", "", {}},
      {"CR LF and LF, no break at the end", L("张三\r\n李四\n王五"), {L("张三"), L("李四"), L("王五")}},
      {"blank lines are no names", L("\r\n张三\r\n\r\n \t\r\n　\n李四\r\n"), {L("张三"), L("李四")}},
      {"nothing is trimmed off a name", L(" 张三\r\n张三 \r\n张三"), {L(" 张三"), L("张三 "), L("张三")}},
      {"a name twice is held once", "a\r\na\nb", {"a", "b"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(ParseHeldBuyers(c.content), c.names) << c.why;
}

class RuleFilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  AccountFiles files{dir.path(), L("星河小铺")};
  std::string heldFile = dir.File("星河小铺_保留买家.TXT");
  std::string poolFile = dir.File("星河小铺_好评库.TXT");
};

TEST_F(RuleFilesTest, HeldBuyersAreAddedAndRemovedInTheFile) {
  EXPECT_EQ(files.HeldBuyersPath(), heldFile);
  EXPECT_TRUE(files.ReadHeldBuyers().empty());  // no file: nobody held
  // As a seller would write it by hand: LF, blank lines, no break at the end.
  TempDir::Write(heldFile, L("张三\n\n李四"));
  EXPECT_EQ(files.ReadHeldBuyers(), (std::set<std::string>{L("张三"), L("李四")}));

  ASSERT_TRUE(files.AddHeldBuyers({L("李四"), L("王五")}));
  EXPECT_EQ(TempDir::Read(heldFile), L("张三\r\n李四\r\n王五\r\n"));
  ASSERT_TRUE(files.RemoveHeldBuyers({L("张三"), L("无此人")}));
  EXPECT_EQ(files.ReadHeldBuyers(), (std::set<std::string>{L("李四"), L("王五")}));

  // A name that could not read back as itself is refused before anything is written.
  for (const std::string& bad : {L("赵六\r\n钱七"), std::string(" "), std::string()}) {
    const Outcome added = files.AddHeldBuyers({L("孙八"), bad});
    EXPECT_EQ(added.Error(), EINVAL);
  }
  EXPECT_EQ(TempDir::Read(heldFile), L("李四\r\n王五\r\n"));
}

TEST_F(RuleFilesTest, HeldBuyerFileSavedAsUtf8WithMarkIsReadAndStoredInCodePage936) {
  TempDir::Write(heldFile, "\xEF\xBB\xBF张三\r\n");
  EXPECT_EQ(files.ReadHeldBuyers(), std::set<std::string>{L("张三")});
  ASSERT_TRUE(files.AddHeldBuyers({L("李四")}));
  EXPECT_EQ(TempDir::Read(heldFile), L("张三\r\n李四\r\n"));
}

TEST_F(RuleFilesTest, HeldBuyerFileThatIsALinkIsNeitherReadNorReplaced) {
  const std::string elsewhere = dir.File("elsewhere.txt");
  TempDir::Write(elsewhere, "a\r\n");
  ASSERT_EQ(::symlink(elsewhere.c_str(), heldFile.c_str()), 0);
  EXPECT_TRUE(files.ReadHeldBuyers().empty());
  EXPECT_EQ(files.AddHeldBuyers({"b"}).Error(), EPERM);
  EXPECT_EQ(TempDir::Read(elsewhere), "a\r\n");
  EXPECT_EQ(files.RefusedPath(), heldFile);
}

TEST(HeldBuyerFile, TwoProcessesAddingAtOnceLoseNothing) {
  TempDir dir;
  constexpr int kNames = 60;
  pid_t copies[2];
  for (int c = 0; c < 2; ++c) {
    copies[c] = ::fork();
    ASSERT_GE(copies[c], 0);
    if (copies[c] == 0) {
      const AccountFiles files(dir.path(), "seller");
      bool allAdded = true;
      for (int i = 0; i < kNames; ++i) {
        allAdded = files.AddHeldBuyers({"buyer-" + std::to_string(c) + "-" + std::to_string(i)}).Ok() && allAdded;
      }
      ::_exit(allAdded ? 0 : 1);
    }
  }
  for (pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(AccountFiles(dir.path(), "seller").ReadHeldBuyers().size(), size_t{2 * kNames});
}

TEST_F(RuleFilesTest, PoolFileAndItsPlaceInTheSettings) {
  EXPECT_EQ(files.GoodReviewPoolPath(), poolFile);
  EXPECT_TRUE(files.ReadGoodReviewPool().empty());
  const Texts pool = {L("谢谢{买家}！"), L("第二条\r\n两行"), "third"};
  ASSERT_TRUE(files.WriteGoodReviewPool(pool));
  EXPECT_EQ(TempDir::Read(poolFile), L("谢谢{买家}！\r\n---\r\n第二条\r\n两行\r\n---\r\nthird"));
  EXPECT_EQ(files.ReadGoodReviewPool(), pool);
  EXPECT_EQ(files.WriteGoodReviewPool({"a", "---"}).Error(), EINVAL);
  EXPECT_EQ(files.ReadGoodReviewPool(), pool);

  TempDir::Write(poolFile, "\xEF\xBB\xBF谢谢\n---\n好评");
  EXPECT_EQ(files.ReadGoodReviewPool(), (Texts{L("谢谢"), L("好评")}));

  // The place sits in the account's section beside the threshold, which it leaves alone.
  EXPECT_EQ(files.ReadGoodReviewPlace(), 0u);
  ASSERT_TRUE(files.WriteAutoRateDaysText("3"));
  ASSERT_TRUE(files.WriteGoodReviewPlace(2));
  EXPECT_EQ(TempDir::Read(dir.File("Conifg.ini")),
            "[" + L("星河小铺") + "]\r\n" + Local(txt::kKeyAutoRateDays) + "=3\r\n" +
                Local(txt::kKeyGoodReviewPlace) + "=2\r\n");
  EXPECT_EQ(files.ReadGoodReviewPlace(), 2u);
  EXPECT_EQ(files.ReadAutoRateDaysText(), "3");
  for (const char* stored : {"-3", "x"}) {
    TempDir::Write(dir.File("Conifg.ini"), "[" + L("星河小铺") + "]\r\n" + Local(txt::kKeyGoodReviewPlace) + "=" + stored);
    EXPECT_EQ(files.ReadGoodReviewPlace(), 0u) << stored;
  }
}

TEST_F(RuleFilesTest, WithoutAPoolFileTheGoodReviewFileIsSentAsItStands) {
  const std::string good = L("欢迎{买家}光临！\r\n");
  ASSERT_TRUE(files.WriteGoodReview(good));
  const GoodReviewText got =
      GoodReviewForOrder(files.ReadGoodReviewPool(), files.ReadGoodReviewPlace(), files.ReadGoodReview(), "b", "1");
  EXPECT_EQ(got.text, good);
}

// A read-only program directory: the files are read from their copies in the data directory and
// changed there, never beside the executable.
TEST(RuleFiles, ReadOnlyProgramDirectoryChangesTheCopies) {
  TempDir tmp;
  const std::string prog = tmp.File("prog");
  const std::string data = tmp.File("share/rovanta");
  std::filesystem::create_directory(prog);
  TempDir::Write(prog + "/星河小铺_保留买家.TXT", L("张三\r\n"));
  TempDir::Write(prog + "/星河小铺_好评库.TXT", "a\r\n---\r\nb");
  ASSERT_EQ(::chmod(prog.c_str(), 0555), 0);
  {
    test::PermissionsBind bind;
    Shell shell;
    SetUpProgramFiles(shell, prog, data, 0);
    ASSERT_EQ(AccountDataDir(shell), data);
    shell.globals.SellerNick = L("星河小铺");
    const AccountFiles files = AccountFilesOf(shell);
    EXPECT_EQ(files.ReadGoodReviewPool(), (Texts{"a", "b"}));
    ASSERT_TRUE(files.AddHeldBuyers({L("李四")}));
    EXPECT_EQ(files.ReadHeldBuyers(), (std::set<std::string>{L("张三"), L("李四")}));
  }
  ::chmod(prog.c_str(), 0755);
  EXPECT_EQ(TempDir::Read(prog + "/星河小铺_保留买家.TXT"), L("张三\r\n"));
  EXPECT_EQ(TempDir::Read(data + "/星河小铺_保留买家.TXT"), L("张三\r\n李四\r\n"));
}

}  // namespace
}  // namespace rovanta
