#include "platform/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

constexpr std::string_view kGpu =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING\\rovanta";

TEST(Registry, DwordsPersistInTheFileAndNamesIgnoreAsciiCase) {
  TempDir dir;
  const std::string path = dir.File("cfg/rovanta/registry.ini");  // directories made as needed
  {
    Registry reg(path);
    ASSERT_TRUE(reg.WriteDword(kGpu, 1));
    ASSERT_TRUE(reg.WriteDword("Software\\Other\\big", 0xffffffffu));
  }
  Registry reg(path);
  EXPECT_EQ(reg.ReadDword(kGpu), 1u);
  EXPECT_EQ(reg.ReadDword(
                "SOFTWARE\\microsoft\\INTERNET EXPLORER\\Main\\FeatureControl\\feature_gpu_rendering\\ROVANTA"),
            1u);
  EXPECT_EQ(reg.ReadDword("Software\\Other\\big"), 0xffffffffu);
  EXPECT_EQ(reg.ReadDword("Software\\Other\\missing"), std::nullopt);
  EXPECT_EQ(reg.ReadDword("Software\\Missing\\big"), std::nullopt);

  ASSERT_TRUE(reg.WriteDword(kGpu, 7));
  EXPECT_EQ(reg.ReadDword(kGpu), 7u);
  EXPECT_NE(TempDir::Read(path).find(
                "[Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING]\r\n"
                "rovanta=dword:7\r\n"),
            std::string::npos);
}

// Each start writes the feature values again; a file that holds them already is not replaced
// (a replace waits for the disk), while a changed value still is.
TEST(Registry, RewritingTheSameValueLeavesTheFileInPlace) {
  TempDir dir;
  const std::string path = dir.File("registry.ini");
  Registry reg(path);
  ASSERT_TRUE(reg.WriteDword(kGpu, 1));
  ASSERT_TRUE(reg.WriteString("Software\\Other\\text", "a b"));
  const std::string before = TempDir::Read(path);
  const int held = ::open(path.c_str(), O_RDONLY);  // the file as it is now, whatever replaces it
  ASSERT_GE(held, 0);
  const auto linked = [held] {
    struct stat st {};
    return ::fstat(held, &st) == 0 ? st.st_nlink : 0;
  };

  EXPECT_TRUE(Registry(path).WriteDword(kGpu, 1));
  EXPECT_TRUE(Registry(path).WriteString("Software\\Other\\text", "a b"));
  EXPECT_EQ(linked(), 1u) << "the unchanged file was replaced";
  EXPECT_EQ(TempDir::Read(path), before);

  EXPECT_TRUE(Registry(path).WriteDword(kGpu, 2));
  EXPECT_EQ(linked(), 0u) << "a changed value must replace the file";
  EXPECT_EQ(Registry(path).ReadDword(kGpu), 2u);
  EXPECT_EQ(Registry(path).ReadString("Software\\Other\\text"), "a b");
  ::close(held);
}

TEST(Registry, StringAndDwordKindsDoNotMix) {
  TempDir dir;
  Registry reg(dir.File("r.ini"));
  ASSERT_TRUE(reg.WriteString("K\\s", " two\r\nlines 100% "));
  EXPECT_EQ(reg.ReadString("K\\s"), " two\r\nlines 100% ");
  EXPECT_EQ(reg.ReadDword("K\\s"), std::nullopt);
  ASSERT_TRUE(reg.WriteDword("K\\d", 5));
  EXPECT_EQ(reg.ReadString("K\\d"), "");
}

TEST(Registry, OddValueNamesStayTheirOwnValue) {
  TempDir dir;
  Registry reg(dir.File("r.ini"));
  const std::vector<std::string> names = {"a=b", "[x]", " lead", "trail ", "50%", "semi;colon",
                                          "line\nbreak", "plain"};
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(reg.WriteDword("Key\\" + names[i], static_cast<uint32_t>(i + 1))) << names[i];
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(reg.ReadDword("Key\\" + names[i]), i + 1) << names[i];
  }
  EXPECT_EQ(reg.ReadDword("Key\\a"), std::nullopt);
  EXPECT_EQ(reg.ReadDword("Key\\line"), std::nullopt);
}

TEST(Registry, TextWithoutBackslashOrUnwritableFileFails) {
  TempDir dir;
  Registry reg(dir.File("r.ini"));
  EXPECT_FALSE(reg.WriteDword("novalue", 1));
  EXPECT_EQ(reg.ReadDword("novalue"), std::nullopt);
  TempDir::Write(dir.File("file"), "");
  Registry blocked(dir.File("file/sub/r.ini"));  // a file where a directory must go
  EXPECT_FALSE(blocked.WriteDword("K\\v", 1));
}

TEST(Registry, MachineValuesLiveInMemoryOnly) {
  TempDir dir;
  const std::string path = dir.File("r.ini");
  Registry reg(path);
  reg.SetMachineString("SOFTWARE\\Microsoft\\Internet Explorer\\Version", "102.0.5005.177");
  EXPECT_EQ(reg.ReadMachineString("software\\microsoft\\internet explorer\\version"),
            "102.0.5005.177");
  EXPECT_EQ(reg.ReadMachineString("SOFTWARE\\Other\\Version"), "");
  EXPECT_EQ(reg.ReadString("SOFTWARE\\Microsoft\\Internet Explorer\\Version"), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Registry(path).ReadMachineString("SOFTWARE\\Microsoft\\Internet Explorer\\Version"), "");
}

// Restores one environment variable when the test ends.
class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvVar() {
    if (saved_) ::setenv(name_, saved_->c_str(), 1);
    else ::unsetenv(name_);
  }
  void Set(const char* v) { ::setenv(name_, v, 1); }
  void Unset() { ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Registry, DefaultFileIsInTheUsersConfigurationDirectory) {
  EnvVar xdg("XDG_CONFIG_HOME");
  EnvVar home("HOME");
  xdg.Set("/tmp/xdg-here");
  EXPECT_EQ(Registry::DefaultFilePath(), "/tmp/xdg-here/rovanta/registry.ini");
  EXPECT_EQ(Registry().FilePath(), "/tmp/xdg-here/rovanta/registry.ini");
  xdg.Set("relative/dir");  // not absolute: ignored
  home.Set("/home/someone");
  EXPECT_EQ(Registry::DefaultFilePath(), "/home/someone/.config/rovanta/registry.ini");
  xdg.Unset();
  EXPECT_EQ(Registry::DefaultFilePath(), "/home/someone/.config/rovanta/registry.ini");
}

}  // namespace
}  // namespace rovanta
