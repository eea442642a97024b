/*
 * Runs AccountFiles against real temporary directories and checks both the bytes on disk and what
 * the readers return, so the file format is pinned along with the calls. A directory and a nick go
 * into the constructor, and the nick decides the names of the preset and review files and the
 * section used in the shared settings file. Nicks and texts enter in the local charset, while
 * names on disk are compared in UTF-8. Where a test builds several AccountFiles over one
 * directory, they share nothing but the files, so a value read through one of them has been
 * through the disk.
 */
#include "config/account_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "config/program_dir.h"
#include "platform/account_file_names.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "test_paths.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::TempDir;
using namespace std::literals;

// Source literals here are UTF-8, but AccountFiles takes nicks and texts in the local charset.
// Literals used as file names stay unwrapped, because names on disk are UTF-8.
std::string L(std::string_view utf8) { return Utf8ToLocal(utf8); }

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningExecutable) {
  // /proc/self/exe is a symbolic link, so it is resolved first to get the real location of the
  // binary.
  std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(ProgramDirectory(), exe.parent_path().string());
  // Ties the test to the name of its own binary: renaming the test target means changing this
  // string too.
  EXPECT_EQ(ExecutableFileName(), "tests_config");
  EXPECT_NE(ProgramDirectory().back(), '/');
}

TEST(ProgramDirectory, JoinPathAddsOneSeparator) {
  // The separator goes in only when the directory does not already end with one, so the root gives
  // "/Conifg.ini" and not "//Conifg.ini".
  EXPECT_EQ(JoinPath("/opt/rovanta", "Conifg.ini"), "/opt/rovanta/Conifg.ini");
  EXPECT_EQ(JoinPath("/", "Conifg.ini"), "/Conifg.ini");
  EXPECT_EQ(JoinPath("/opt/", "a"), "/opt/a");
}

TEST(AccountFiles, FileNamesCarryTheNickInUtf8) {
  AccountFiles files("/opt/rovanta", L("店主小王"));
  ASSERT_TRUE(files.Usable());
  EXPECT_EQ(files.SettingsPath(), "/opt/rovanta/Conifg.ini");
  EXPECT_EQ(files.PresetPath(), "/opt/rovanta/店主小王.ini");
  // The space before ".TXT" is part of the name on disk. Dropping it would leave existing review
  // files unfound.
  EXPECT_EQ(files.GoodReviewPath(), "/opt/rovanta/店主小王_好评 .TXT");
  EXPECT_EQ(files.BadReviewPath(), "/opt/rovanta/店主小王_差评 .TXT");
}

TEST(AccountFiles, ReviewFilesHoldTheTextsBytesExactly) {
  TempDir dir;
  AccountFiles files(dir.path(), L("店主小王"));
  EXPECT_EQ(files.ReadGoodReview(), "");  // missing reads empty
  EXPECT_EQ(files.ReadBadReview(), "");

  const std::string good = L("欢迎光临！\r\n第二行");
  ASSERT_TRUE(files.WriteGoodReview(good));
  EXPECT_EQ(TempDir::Read(dir.File("店主小王_好评 .TXT")), good);  // no BOM, nothing appended
  EXPECT_EQ(files.ReadGoodReview(), good);

  // The longer text goes first on purpose: if the next write did not truncate, its tail would
  // still follow the "x".
  ASSERT_TRUE(files.WriteBadReview(L("互相的！")));
  ASSERT_TRUE(files.WriteBadReview("x"));  // a shorter text replaces the whole file
  EXPECT_EQ(TempDir::Read(dir.File("店主小王_差评 .TXT")), "x");
  EXPECT_EQ(files.ReadGoodReview(), good);
  // The comparison covers the whole directory, so a lock or temporary file left behind by a review
  // write would fail it.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"店主小王_好评 .TXT", "店主小王_差评 .TXT"}));
}

TEST(AccountFiles, SettingsFileHasOneSectionPerAccount) {
  TempDir dir;
  AccountFiles a(dir.path(), L("店主小王"));
  AccountFiles b(dir.path(), "shop_b");
  ASSERT_TRUE(a.WriteAutoRateDaysText("5"));
  ASSERT_TRUE(b.WriteAutoRateDaysText(L("１２天")));
  // The second write for the same account has to replace the value where it stands: the section of
  // 店主小王 stays ahead of [shop_b] and does not appear twice.
  ASSERT_TRUE(a.WriteAutoRateDaysText("0"));
  const std::string key = Local(txt::kKeyAutoRateDays);
  // Section names, keys and values are in the local charset inside the file, and lines end in CR
  // LF. The threshold is kept as text, so "１２天" with its full-width digits comes back unchanged.
  EXPECT_EQ(TempDir::Read(dir.File("Conifg.ini")),
            "[" + L("店主小王") + "]\r\n" + key + "=0\r\n[shop_b]\r\n" + key + "=" + L("１２天") + "\r\n");
  EXPECT_EQ(a.ReadAutoRateDaysText(), "0");
  EXPECT_EQ(b.ReadAutoRateDaysText(), L("１２天"));
  EXPECT_EQ(AccountFiles(dir.path(), "SHOP_B").ReadAutoRateDaysText(), L("１２天"));  // ASCII case
  EXPECT_EQ(AccountFiles(dir.path(), "nobody").ReadAutoRateDaysText(), "");
}

TEST(AccountFiles, PresetsOneSectionPerOrderFirstLineOnly) {
  TempDir dir;
  AccountFiles files(dir.path(), "seller");
  const std::string key = Local(txt::kKeyPresetText);
  ASSERT_TRUE(files.WritePreset("1001", L("发货慢")));
  // An INI value ends at its line break, so the part after CR LF is dropped. Written out, "第二行"
  // would become a stray line of its own in the section.
  ASSERT_TRUE(files.WritePreset("1002", L("第一行\r\n第二行")));
  ASSERT_TRUE(files.WritePreset("1001", L("换了")));
  // Order 1001 was written before and after 1002, yet it keeps its first position with the new
  // text.
  EXPECT_EQ(TempDir::Read(dir.File("seller.ini")),
            "[1001]\r\n" + key + "=" + L("换了") + "\r\n[1002]\r\n" + key + "=" + L("第一行") + "\r\n");
  EXPECT_EQ(files.ReadPreset("1001"), L("换了"));
  EXPECT_EQ(files.ReadPreset("1002"), L("第一行"));
  EXPECT_EQ(files.ReadPreset("9999"), "");
  EXPECT_EQ(files.PresetSectionNames(), (std::vector<std::string>{"1001", "1002"}));
}

TEST(AccountFiles, PresetFileWrittenByWindowsReadsAndChangesOneLine) {
  TempDir dir;
  const std::string original =
      TempDir::Read(std::string(test::kDataDir) + "/config/preset_written_by_windows.ini");
  // Everything below is compared with this data, so an empty fixture stops the test here instead
  // of failing later in a confusing way.
  ASSERT_FALSE(original.empty());
  TempDir::Write(dir.File("seller.ini"), original);
  AccountFiles files(dir.path(), "seller");
  EXPECT_EQ(files.PresetSectionNames(), (std::vector<std::string>{"1001", "1002", "1003"}));
  EXPECT_EQ(files.ReadPreset("1001"), L("发货太慢"));
  EXPECT_EQ(files.ReadPreset("1002"), L("态度差"));
  EXPECT_EQ(files.ReadPreset("1003"), L("第一行"));

  ASSERT_TRUE(files.WritePreset("1002", L("新的")));
  std::string expected = original;
  // The old line has two blanks after the equals sign, quotes round the value and trailing blanks.
  // ReadPreset returned 态度差 without any of these, but the write has to replace the line whole, or
  // the leftovers would join the new value.
  const std::string oldLine = Local(txt::kKeyPresetText) + "=  \"" + L("态度差") + "\"  ";
  size_t at = expected.find(oldLine);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, oldLine.size(), Local(txt::kKeyPresetText) + "=" + L("新的"));
  // Comparing the entire file shows that the other sections and their spacing survive the change
  // byte for byte.
  EXPECT_EQ(TempDir::Read(dir.File("seller.ini")), expected);
}

TEST(AccountFiles, TwoAccountsKeepTheirFilesApart) {
  TempDir dir;
  AccountFiles a(dir.path(), "alice");
  AccountFiles b(dir.path(), "bob");
  ASSERT_TRUE(a.WriteGoodReview("good a"));
  ASSERT_TRUE(b.WriteGoodReview("good b"));
  ASSERT_TRUE(a.WriteBadReview("bad a"));
  // Both accounts use order number "1", so only the separate preset files keep the two texts from
  // overwriting each other.
  ASSERT_TRUE(a.WritePreset("1", "preset a"));
  ASSERT_TRUE(b.WritePreset("1", "preset b"));
  EXPECT_EQ(a.ReadGoodReview(), "good a");
  EXPECT_EQ(b.ReadGoodReview(), "good b");
  // No bad review was written for bob, so a text here could only have come from alice's file.
  EXPECT_EQ(b.ReadBadReview(), "");
  EXPECT_EQ(a.ReadPreset("1"), "preset a");
  EXPECT_EQ(b.ReadPreset("1"), "preset b");
}

// Here n counts copies of s, not bytes: a double-byte character repeated n times gives 2n bytes.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Everything under root, recursively, so that a file made anywhere in it shows.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    all.push_back(e.path().string());
  }
  // Directory iteration has no defined order, so the list is sorted to make two snapshots
  // comparable.
  std::sort(all.begin(), all.end());
  return all;
}

TEST(AccountFiles, HostileNicksNeverTouchAFile) {
  // The program directory sits two levels down, so that ".." and "../x" have somewhere to go.
  TempDir root;
  const std::string prog = root.File("a/prog");
  std::filesystem::create_directories(prog);
  // This is where the nick "../x" would lead from a/prog if it were pasted into the good review
  // name. Having the file in place means a read that escapes would return "outside" instead of an
  // empty text.
  TempDir::Write(root.File("a/x_好评 .TXT"), "outside");
  TempDir::Write(root.File("a/.ini"), "outside");

  // The tail takes 12 bytes in UTF-8, so with a NAME_MAX of 255 there is room for 243. A nick of
  // 244 letters is one byte too long. The repeated 店 has 243 / 3 + 1 = 82 characters: 164 bytes in
  // the local charset, but 246 in UTF-8, so the length has to be measured after conversion.
  const size_t room = NAME_MAX - std::string_view("_好评 .TXT").size();
  const std::vector<std::string> nicks = {
      "",
      ".",
      "..",
      "../x",
      "a/b",
      "/etc/passwd",
      "..\\x",
      "a\\b",
      std::string("a\0b", 3),
      std::string(room + 1, 'n'),
      Repeat(L("店"), room / 3 + 1),  // fits in code page 936, not once in UTF-8
  };
  const std::vector<std::string> before = Tree(root.path());
  for (const auto& nick : nicks) {
    // Construction succeeds even for a bad nick. The refusal shows in Usable(), in empty paths, in
    // kNameUnusable from each write tried here and in empty results from the reads.
    AccountFiles files(prog, nick);
    EXPECT_FALSE(files.Usable()) << nick;
    EXPECT_EQ(files.PresetPath(), "");
    EXPECT_EQ(files.GoodReviewPath(), "");
    EXPECT_EQ(files.WriteGoodReview("g").Error(), kNameUnusable);
    EXPECT_EQ(files.WriteBadReview("b").Error(), kNameUnusable);
    EXPECT_EQ(files.WritePreset("1", "p").Error(), kNameUnusable);
    EXPECT_EQ(files.AddHeldBuyers({"h"}).Error(), kNameUnusable);
    EXPECT_EQ(files.RemoveHeldBuyers({"h"}).Error(), kNameUnusable);
    EXPECT_EQ(files.WriteGoodReviewPool({"g"}).Error(), kNameUnusable);
    EXPECT_TRUE(files.ReadHeldBuyers().empty());
    EXPECT_TRUE(files.ReadGoodReviewPool().empty());
    EXPECT_EQ(files.ReadGoodReview(), "");
    EXPECT_EQ(files.ReadBadReview(), "");
    EXPECT_EQ(files.ReadPreset("1"), "");
    EXPECT_TRUE(files.PresetSectionNames().empty());
  }
  // The snapshots hold names but not contents, so they catch files created or removed. The next
  // check reads one planted file to catch an overwrite.
  EXPECT_EQ(Tree(root.path()), before);
  EXPECT_EQ(TempDir::Read(root.File("a/x_好评 .TXT")), "outside");
}

TEST(AccountFiles, LongestNickThatFitsIsUsable) {
  TempDir dir;
  // Measured for the longest of the account's file names: its history kept aside as damaged.
  const size_t room = NAME_MAX - LongestAccountFileTail();
  // This nick fills the limit exactly, and the shorter tails of the review and preset files leave
  // bytes to spare.
  AccountFiles files(dir.path(), std::string(room, 'n'));
  ASSERT_TRUE(files.Usable());
  EXPECT_TRUE(files.WriteGoodReview("g"));
  EXPECT_TRUE(files.WritePreset("1", "p"));
  EXPECT_EQ(files.ReadGoodReview(), "g");
}

TEST(AccountFiles, SettingsSectionRefusesNicksThatBreakTheLine) {
  TempDir dir;
  // A line break inside a section header would end it early and let the rest, such as "[b]", pass
  // for another section. Blank and empty nicks are refused as well.
  for (const std::string& nick : {std::string("a\r\n[b]"), std::string("a\nb"), std::string(" \t"),
                                 std::string()}) {
    AccountFiles files(dir.path(), nick);
    EXPECT_FALSE(files.SettingsUsable());
    EXPECT_FALSE(files.WriteAutoRateDaysText("5"));
    EXPECT_EQ(files.ReadAutoRateDaysText(), "");
  }
  // Refused writes leave no trace at all, not even the lock file that a successful settings change
  // creates.
  EXPECT_TRUE(dir.Entries().empty());

  // A name no file can carry still has its section in the fixed-name settings file.
  AccountFiles slashed(dir.path(), "a/b]c");
  EXPECT_FALSE(slashed.Usable());
  ASSERT_TRUE(slashed.SettingsUsable());
  ASSERT_TRUE(slashed.WriteAutoRateDaysText("7"));
  // The nick contains a closing bracket, so this round trip fails if the section name is cut at
  // the first one.
  EXPECT_EQ(slashed.ReadAutoRateDaysText(), "7");
  // The settings file and the lock its changes hold, nothing named after the account.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{".Conifg.ini.lock", "Conifg.ini"}));
}

TEST(AccountFiles, TenMegabyteMalformedPresetFileReadsQuickly) {
  TempDir dir;
  std::string junk;
  junk.reserve(10u << 20);
  for (unsigned i = 0; junk.size() < (10u << 20); ++i) {
    // The junk mixes lines ended by a lone CR, an unclosed "[" among invalid bytes, and bare
    // equals signs. The sv suffix keeps the length of each literal; as plain C strings the second
    // would stop at its NUL byte.
    junk += (i % 3 == 0) ? "no equals sign here\r"sv : (i % 3 == 1) ? "\x81\xff\x00=\xfe[\n"sv : "="sv;
  }
  // The leading CR LF ends whatever line the junk was in, so that [42] starts a line and counts as
  // a header.
  junk += "\r\n[42]\r\n" + Local(txt::kKeyPresetText) + "=found\r\n";
  TempDir::Write(dir.File("seller.ini"), junk);
  AccountFiles files(dir.path(), "seller");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(files.ReadPreset("42"), "found");
  EXPECT_EQ(files.ReadPreset("43"), "");
  // None of the unclosed brackets in the junk may turn into a section name.
  EXPECT_EQ(files.PresetSectionNames(), std::vector<std::string>{"42"});
  ASSERT_TRUE(files.WritePreset("43", "x"));
  EXPECT_EQ(files.ReadPreset("43"), "x");
  EXPECT_EQ(files.ReadPreset("42"), "found");
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
  // The limit covers all six calls together, one of them a write to the large file. It is loose
  // enough for a slow machine but would catch parsing whose time grows with the square of the
  // size.
  EXPECT_LT(ms, 5000);
}

}  // namespace
}  // namespace rovanta
