#include "platform/diagnostic_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

TEST(DiagnosticLog, ARequestLineHasItsFieldsAndNoQueryString) {
  test::TempDir dir;
  const std::string path = dir.File("rovanta.log");
  {
    DiagnosticLog log(path);
    ASSERT_TRUE(log.IsOpen());
    log.Request("POST", "https://rate.market.localhost/rate.htm?_tb_token_=SECRET#x", 200, 1234, 56, "");
    log.Request("GET", "https://i.market.localhost", 0, 0, 30000, "time-out");
  }
  const std::string text = test::TempDir::Read(path);
  EXPECT_NE(text.find(" request method=POST host=rate.market.localhost path=/rate.htm status=200 bytes=1234 ms=56 "
                      "failure=none\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("host=i.market.localhost path=/ status=0 bytes=0 ms=30000 failure=time-out\n"), std::string::npos);
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
}

TEST(DiagnosticLog, OneEventIsOneLineWhateverItsFieldsHold) {
  test::TempDir dir;
  const std::string path = dir.File("rovanta.log");
  { DiagnosticLog(path).Write("login", "state=a\r\nforged line"); }
  const std::string text = test::TempDir::Read(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("login state=a  forged line\n"), std::string::npos);
}

TEST(DiagnosticLog, StaysWithinTwoFilesOfItsSize) {
  test::TempDir dir;
  const std::string path = dir.File("rovanta.log");
  {
    DiagnosticLog log(path, 1000);
    for (int i = 0; i < 500; ++i) log.Write("timer", "name=时钟2 run=" + std::to_string(i));
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"rovanta.log", "rovanta.log.1"}));
  EXPECT_LT(std::filesystem::file_size(path), 1100u);
  EXPECT_LT(std::filesystem::file_size(path + ".1"), 1100u);
  EXPECT_NE(test::TempDir::Read(path).find("run=499\n"), std::string::npos);
}

// The log holds addresses and order numbers of the seller's: for the seller's eyes only, and so
// is the fresh file a rotation begins.
TEST(DiagnosticLog, FilesAreTheUsersAloneWhateverTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{0277}}) {
    test::TempDir dir;
    const std::string path = dir.File("rovanta.log");
    const mode_t saved = ::umask(mask);
    {
      DiagnosticLog log(path, 1000);
      for (int i = 0; i < 100; ++i) log.Write("timer", "name=refresh run=" + std::to_string(i));
    }
    ::umask(saved);
    for (const std::string& file : {path, path + ".1"}) {
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << file << " at umask " << std::oct << mask;
    }
  }
}

TEST(DiagnosticLog, OffUnlessTheSellerNamesAFile) {
  DiagnosticLog off;
  EXPECT_FALSE(off.IsOpen());
  off.Write("timer", "x");  // does nothing, fails nothing

  const char* withFlag[] = {"rovanta", "--log", "/tmp/r.log"};
  EXPECT_EQ(DiagnosticLogPathFrom(3, withFlag), "/tmp/r.log");
  ::unsetenv("ROVANTA_LOG");
  const char* without[] = {"rovanta", "--log"};
  EXPECT_EQ(DiagnosticLogPathFrom(2, without), "");
  ::setenv("ROVANTA_LOG", "/tmp/e.log", 1);
  EXPECT_EQ(DiagnosticLogPathFrom(2, without), "/tmp/e.log");
  ::unsetenv("ROVANTA_LOG");
}

}  // namespace
}  // namespace rovanta
