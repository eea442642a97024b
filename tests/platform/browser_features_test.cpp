#include "platform/browser_features.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

const std::string kGpu(kGpuRenderingKey);
const std::string kEmulation(kBrowserEmulationKey);

Registry WithVersion(const TempDir& dir, std::optional<std::string> version) {
  Registry reg(dir.File("registry.ini"));
  if (version) reg.SetMachineString(kBrowserVersionValue, *version);
  return reg;
}

TEST(BrowserVersionNumber, IsTheSecondDotSeparatedComponent) {
  struct Case {
    std::optional<std::string> version;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {"9.11.9600.18231", 11},
      {"9.10.9200.16384", 10},
      {"9.9.1", 9},
      {"9.8", 0},  // no second dot
      {"8.0.6001.18702", 0},
      {"11.0.9600", 0},
      {"102.0.5005.177", 0},  // the embedded engine's own version text
      {"1. 12x.3", 12},       // leading blanks, digits up to the first other character
      {"1.x12.3", 0},
      {"1.-3.0", -3},
      {"..", 0},
      {"", 0},
      {std::nullopt, 0},
      // Read through 100 bytes: a second dot at byte 100 is cut off, at byte 99 it is kept.
      {"9." + std::string(95, '0') + "12.3", 0},
      {"9." + std::string(94, '0') + "12.3", 12},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(BrowserVersionNumber(WithVersion(dir, c.version)), c.expected)
        << c.version.value_or("(missing)");
  }
}

TEST(EmulationValueFor, ChoosesByVersionNumber) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {11, 10000}, {10, 10000}, {1000, 10000}, {9, 9999}, {8, 8888},
      {7, 0},      {1, 0},      {0, 0},         {-5, 0}};
  for (auto [n, value] : cases) EXPECT_EQ(EmulationValueFor(n), value) << n;
}

TEST(WriteBrowserFeatureValues, WritesGpuAlwaysAndEmulationWhenChosen) {
  struct Case {
    std::string version;
    std::optional<uint32_t> emulation;
  };
  const std::vector<Case> cases = {
      {"9.11.9600.18231", 10000u}, {"9.9.1", 9999u},       {"9.8.0", 8888u}, {"9.8", std::nullopt},
      {"8.0.6001.18702", std::nullopt}, {"11.0.9600", std::nullopt}, {"102.0.5005.177", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Registry reg = WithVersion(dir, c.version);
    WriteBrowserFeatureValues(reg, "rovanta");
    Registry reread(dir.File("registry.ini"));
    EXPECT_EQ(reread.ReadDword(kGpu + "rovanta"), 1u) << c.version;
    EXPECT_EQ(reread.ReadDword(kEmulation + "rovanta"), c.emulation) << c.version;
  }
}

TEST(WriteBrowserFeatureValues, RenamedExecutableWritesUnderItsNewName) {
  TempDir dir;
  Registry reg = WithVersion(dir, "9.11.9600.18231");
  WriteBrowserFeatureValues(reg, "rovanta");
  WriteBrowserFeatureValues(reg, "my-tool.exe");
  EXPECT_EQ(reg.ReadDword(kGpu + "my-tool.exe"), 1u);
  EXPECT_EQ(reg.ReadDword(kEmulation + "my-tool.exe"), 10000u);
  EXPECT_EQ(reg.ReadDword(kGpu + "rovanta"), 1u);  // the old name's values stay as they were
  EXPECT_EQ(reg.ReadDword(kGpu + "my-tool"), std::nullopt);
  const std::string file = TempDir::Read(dir.File("registry.ini"));
  EXPECT_NE(file.find("[Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                      "FEATURE_BROWSER_EMULATION]\r\nrovanta=dword:10000\r\nmy-tool.exe=dword:10000\r\n"),
            std::string::npos);
}

TEST(WriteBrowserFeatureValues, UnwritableRegistryIsIgnored) {
  TempDir dir;
  TempDir::Write(dir.File("file"), "");
  Registry reg(dir.File("file/registry.ini"));
  reg.SetMachineString(kBrowserVersionValue, "9.11.9600.18231");
  WriteBrowserFeatureValues(reg, "rovanta");  // returns without a result; must not crash
  EXPECT_EQ(reg.ReadDword(kGpu + "rovanta"), std::nullopt);
}

}  // namespace
}  // namespace rovanta
