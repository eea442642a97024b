#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "test_paths.h"

namespace rovanta {
namespace {

using test::TempDir;

std::string Fixture() {
  return TempDir::Read(std::string(test::kDataDir) + "/platform/private_profile.ini");
}

struct ReadCase {
  const char* section;
  const char* key;
  std::string expected;
};

TEST(IniRead, FollowsPrivateProfileRulesOnAMixedFile) {
  const std::string content = Fixture();
  ASSERT_FALSE(content.empty());
  const std::vector<ReadCase> cases = {
      {"section1", "name1", "value1"},           // header and item trimmed
      {"SECTION1", "NAME1", "value1"},           // ASCII case does not count
      {"  section1\t", "name1 ", "value1"},      // arguments are trimmed too
      {"section1", "name2", "val2"},             // one quote pair stripped
      {"section1", "name3", "ab\"cd"},           // only the outer pair
      {"section1", "name4", "\"mismatch'"},      // unmatched quotes stay
      {"section1", "name5", "single"},
      {"section1", "name6", "\""},               // a lone quote is no pair
      {"section1", "semi", "a ; x"},             // ';' inside a value is part of it
      {"section1", "eq", "a=b=c"},               // key ends at the first '='
      {"section1", "noequals line", ""},         // no '=': no key
      {"section1", "ctrl", "trimmed"},           // control characters trimmed
      {"section1", "empty", ""},
      {"section1", "dup", "first"},              // first duplicate wins
      {"section1", "onlyinsecond", ""},          // only the first section of a name is searched
      {"section1", "missing", ""},
      {"section1", "orphan", ""},
      {"nosuchsection", "name1", ""},
      {"LF only", "lf", "yes"},                  // LF line ends
      {"cr only", "cr", "yes"},                  // CR line ends
      {"a]b", "bracket", "last one counts"},     // name runs to the last ']'
      {"last", "tail", "no final line break"},
      {"\x81\x41", "gbk", "trail byte A"},
      {"\x81\x61", "gbk", ""},                   // a trail byte is no ASCII letter
      {"", "name1", ""},                         // empty arguments read empty
      {" \t\x01", "name1", ""},
      {"section1", "", ""},
      {"section1", "\r\n", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniReadFrom(content, c.section, c.key), c.expected)
        << "[" << c.section << "] " << c.key;
  }
}

TEST(IniRead, A0xFFByteIsNoLeadByteSoTheLetterAfterItFoldsCase) {
  // 0xFF starts no double-byte character, so the letter behind it is a letter.
  EXPECT_EQ(IniReadFrom("[\xff" "A]\r\nk=v\r\n", "\xff" "a", "k"), "v");
  EXPECT_EQ(IniReadFrom("[s]\r\n\xff" "K=v\r\n", "s", "\xff" "k"), "v");
  // A real lead byte keeps its trail byte exact.
  EXPECT_EQ(IniReadFrom("[\xfe" "A]\r\nk=v\r\n", "\xfe" "a", "k"), "");
}

TEST(IniRead, CutsLongValuesWithoutSplittingACharacter) {
  std::string longAscii(20000, 'x');
  EXPECT_EQ(IniReadFrom("[s]\r\nk=" + longAscii + "\r\n", "s", "k").size(), kIniValueMax);

  // The 10 239th byte would be the first half of a double-byte character.
  std::string gbk = std::string(kIniValueMax - 1, 'x') + "\xb0\xa1" + "tail";
  std::string got = IniReadFrom("[s]\nk=" + gbk, "s", "k");
  EXPECT_EQ(got, std::string(kIniValueMax - 1, 'x'));
}

TEST(IniRead, MissingFileAndArgumentsUpToNul) {
  TempDir dir;
  EXPECT_EQ(IniRead(dir.File("none.ini"), "s", "k"), "");
  TempDir::Write(dir.File("a.ini"), "[s]\r\nk=v\r\n");
  EXPECT_EQ(IniRead(dir.File("a.ini"), "s", "k"), "v");
  EXPECT_EQ(IniRead(dir.File("a.ini"), std::string_view("s\0x", 3), "k"), "v");
  EXPECT_EQ(IniRead(dir.path(), "s", "k"), "");  // a directory is no file
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

TEST(IniWrite, NewSectionsGoLastAndNewKeysAfterTheirSection) {
  const std::vector<WriteCase> cases = {
      {"new file", "", "S", "key", "value", "[S]\r\nkey=value\r\n"},
      {"new section after final break", "[a]\r\nx=1\r\n", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section without final break", "[a]\r\nx=1", "b", "k", "v",
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"new section after LF", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\r\nk=v\r\n"},
      {"content without sections", "junk\r\nmore", "s", "k", "v",
       "junk\r\nmore\r\n[s]\r\nk=v\r\n"},
      {"new key after last entry, before blank lines and next header",
       "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "A", "z", "3", "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"},
      {"new key in empty section", "[a]\r\n[b]\r\n", "a", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
      {"new key after header at end of file", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n"},
      {"new key after last entry at end of file", "[a]\r\nx=1", "a", "k", "v",
       "[a]\r\nx=1\r\nk=v\r\n"},
      {"new key after a line without '='", "[a]\r\nx=1\r\nnoequals\r\n\r\n", "a", "k", "v",
       "[a]\r\nx=1\r\nnoequals\r\nk=v\r\n\r\n"},
      {"changed key: only its line, other bytes kept", "; c\n[A]\n  X = old  \ny=2\n", "a", "x",
       "new", "; c\n[A]\nX=new\ny=2\n"},
      {"changed key keeps CR line ends", "[a]\rk=old\rz=1", "a", "K", "new", "[a]\rk=new\rz=1"},
      {"changed key: first duplicate", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "9",
       "[a]\r\nk=9\r\nk=2\r\n"},
      {"duplicate section: first one", "[a]\r\nx=1\r\n[a]\r\ny=2\r\n", "a", "y", "3",
       "[a]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
      {"empty value", "", "s", "k", "", "[s]\r\nk=\r\n"},
      {"value written raw", "", "s", "k", "  \"q\" ", "[s]\r\nk=  \"q\" \r\n"},
      {"value up to its first line break", "", "s", "k", "line1\r\n[evil]\r\nk=2",
       "[s]\r\nk=line1\r\n"},
      {"value up to NUL", "", "s", "k", std::string("ab\0cd", 5), "[s]\r\nk=ab\r\n"},
      {"section with ']' and '='", "", "x]y=z", "k", "v", "[x]y=z]\r\nk=v\r\n"},
      {"refused: section with line break", "[a]\r\n", "a\r\n[b", "k", "v", "[a]\r\n"},
      {"refused: key with line break", "[a]\r\n", "a", "k\nx", "v", "[a]\r\n"},
      {"refused: key with '='", "[a]\r\nb=1\r\n", "a", "b=2", "v", "[a]\r\nb=1\r\n"},
      {"refused: key reading as a header", "[a]\r\n", "a", "[b]", "v", "[a]\r\n"},
      {"refused: key and value reading as a header", "[a]\r\n", "a", "[b", "]", "[a]\r\n"},
      {"refused: empty section", "", " ", "k", "v", ""},
      {"refused: empty key", "", "s", "\t", "v", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniWriteTo(c.before, c.section, c.key, c.value), c.after) << c.name;
  }
}

TEST(IniWrite, WhatIsWrittenReadsBack) {
  struct Case {
    std::string section, key, value, readBack;
  };
  const std::vector<Case> cases = {
      {"s", "k", "plain", "plain"},
      {"\xb6\xa9\xb5\xa5", "\xb2\xee\xc6\xc0\xc4\xda\xc8\xdd", "\xbb\xa5\xcf\xe0", "\xbb\xa5\xcf\xe0"},
      {"x]y", "k", "v", "v"},
      {"s", "k", "  padded  ", "padded"},
      {"s", "k", "\"quoted\"", "quoted"},
      {"s", "k", "first\r\nsecond", "first"},
  };
  for (const auto& c : cases) {
    std::string content = IniWriteTo("[other]\r\nk=keep\r\n", c.section, c.key, c.value);
    EXPECT_EQ(IniReadFrom(content, c.section, c.key), c.readBack) << c.section;
    EXPECT_EQ(IniReadFrom(content, "other", "k"), "keep");
  }
}

TEST(IniWrite, ValueWithLineBreaksCannotInjectSectionsOrKeys) {
  std::string content = IniWriteTo("", "1001", "k", "hello\r\n[2002]\r\nk=evil");
  content = IniWriteTo(content, "1001", "other", "x\n[3003]");
  EXPECT_EQ(IniSectionNamesFrom(content), std::vector<std::string>{"1001"});
  EXPECT_EQ(IniReadFrom(content, "2002", "k"), "");
  EXPECT_EQ(IniReadFrom(content, "1001", "k"), "hello");
}

TEST(IniWrite, FileIsCreatedReplacedAndRefusalsTouchNothing) {
  TempDir dir;
  const std::string path = dir.File("a.ini");
  ASSERT_TRUE(IniWrite(path, "S", "key", "value"));
  EXPECT_EQ(TempDir::Read(path), "[S]\r\nkey=value\r\n");
  ASSERT_TRUE(IniWrite(path, "s", "KEY", "v2"));
  EXPECT_EQ(TempDir::Read(path), "[S]\r\nkey=v2\r\n");

  EXPECT_EQ(IniWrite(dir.File("b.ini"), "s", "a=b", "v").Error(), EINVAL);
  EXPECT_EQ(IniWrite(dir.File("b.ini"), "s\nx", "k", "v").Error(), EINVAL);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.ini"});

  // A path that exists but cannot be read as a file is not replaced.
  EXPECT_FALSE(IniWrite(dir.path(), "s", "k", "v"));
  EXPECT_FALSE(IniWrite(dir.File("missing-dir/c.ini"), "s", "k", "v"));
}

TEST(IniSectionNames, FileOrderDuplicatesAndNoEmptyNames) {
  EXPECT_EQ(IniSectionNamesFrom(Fixture()),
            (std::vector<std::string>{"section1", "LF only", "CR only", "a]b", "Section1", "\x81\x41",
                                      "last"}));
  EXPECT_TRUE(IniSectionNamesFrom("").empty());
  EXPECT_TRUE(IniSectionNamesFrom("no=sections\r\nat all").empty());
  TempDir dir;
  EXPECT_TRUE(IniSectionNames(dir.File("none.ini")).empty());
}

TEST(IniSectionNames, BufferKeepsItsFirstSizeMinusTwoBytes) {
  // 3 000 names of 99 bytes need 300 001 bytes: 2 047 whole names fit in 204 798 bytes,
  // and 98 bytes of the next one.
  std::string content;
  for (int i = 0; i < 3000; ++i) {
    std::string name = std::to_string(10000 + i);
    name.resize(99, 'n');
    content += "[" + name + "]\r\nk=v\r\n";
  }
  std::vector<std::string> names = IniSectionNamesFrom(content);
  ASSERT_EQ(names.size(), 2048u);
  EXPECT_EQ(names[2046].size(), 99u);
  EXPECT_EQ(names.back(), std::string("12047") + std::string(93, 'n'));

  // A list of exactly 204 800 bytes (names, their NULs and the final NUL) fits whole.
  std::string exact;
  size_t listBytes = 1;
  while (listBytes + 100 <= kIniSectionNamesBuffer - 100) {
    exact += "[" + std::string(99, 'a') + "]\n";
    listBytes += 100;
  }
  size_t lastLen = kIniSectionNamesBuffer - listBytes - 1;
  exact += "[" + std::string(lastLen, 'z') + "]\n";
  names = IniSectionNamesFrom(exact);
  EXPECT_EQ(names.back(), std::string(lastLen, 'z'));
  exact += "[x]\n";
  EXPECT_EQ(IniSectionNamesFrom(exact).back(), std::string(lastLen, 'z'));
}

// Ten megabytes of bytes no INI writer would make: each operation stays one pass.
TEST(IniFile, TenMegabytesOfMalformedContentStayLinear) {
  std::string block;
  uint32_t x = 12345;
  while (block.size() < (64u << 10)) {
    x = x * 1103515245u + 12345u;
    char c = static_cast<char>(x >> 24);
    if (c == '[') c = '(';  // no accidental headers
    block.push_back(c);
    if ((x & 0xfff) == 0) block += "[[[[[[====]]]";  // odd half-headers along the way
  }
  std::string junk;
  while (junk.size() < (10u << 20)) junk += block;
  std::vector<std::string> shapes = {
      junk,
      std::string(10u << 20, '='),
      std::string(10u << 20, '['),
      std::string(5u << 20, '\r') + std::string(5u << 20, '\n'),
      "[s]\r\n" + std::string(10u << 20, 'v'),
  };
  for (const auto& content : shapes) {
    auto start = std::chrono::steady_clock::now();
    std::string tail = content + "\r\n[target]\r\nkey=found\r\n";
    EXPECT_EQ(IniReadFrom(tail, "target", "key"), "found");
    EXPECT_EQ(IniReadFrom(content, "s", "nokey"), "");
    (void)IniSectionNamesFrom(content);
    std::string written = IniWriteTo(content, "target", "key", "v");
    EXPECT_EQ(IniReadFrom(written, "target", "key"), "v");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 5000) << "took " << ms << " ms";
  }
  EXPECT_EQ(IniReadFrom("[s]\r\n" + std::string(10u << 20, 'v'), "s", "k"), "");
}

}  // namespace
}  // namespace rovanta
