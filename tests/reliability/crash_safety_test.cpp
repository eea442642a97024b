// A writer process killed at random moments while it stores the settings, the presets and the
// review texts over and over: afterwards every file holds one whole version, old or new, never a
// truncated or mixed one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "config/account_dir.h"
#include "config/account_files.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "support/temp_dir.h"
#include "text/system_texts.h"

namespace rovanta::test {
namespace {

constexpr int kVersions = 5;
constexpr int kKills = 40;

// Versions of each text, of different lengths, so that a cut or a mix of two cannot pass for one.
struct Versions {
  std::vector<std::string> good, bad, days, preset;
  Versions() {
    for (int k = 0; k < kVersions; ++k) {
      const char c = static_cast<char>('A' + k);
      good.push_back(Local("好评") + std::string(400'000 + 50'000 * k, c) + "\r\nend");
      bad.push_back(Local("差评") + std::string(300'000 + 70'000 * k, c) + "\r\nend");
      days.push_back(std::to_string(10 + k));
      preset.push_back(Local("预设") + std::string(2'000 + 1'500 * k, c));
    }
  }
};

template <typename T>
bool OneOf(const std::vector<T>& all, const T& x) {
  return std::find(all.begin(), all.end(), x) != all.end();
}

// Stores every file again and again until it is killed; tells the parent once the first round is
// through, so that the kill lands while the writes go on.
[[noreturn]] void Writer(const AccountFiles& files, const Versions& v, int ready) {
  for (int i = 0;; ++i) {
    const int k = i % kVersions;
    static_cast<void>(files.WriteGoodReview(v.good[k]));
    static_cast<void>(files.WriteAutoRateDaysText(v.days[k]));
    static_cast<void>(files.WritePreset("1001", v.preset[k]));
    static_cast<void>(files.WriteBadReview(v.bad[k]));
    static_cast<void>(files.WritePreset("1002", v.preset[(k + 2) % kVersions]));
    if (i == 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t sent = ::write(ready, &byte, 1);  // a lost byte fails the parent's read
      ::close(ready);
    }
  }
}

TEST(CrashSafety, WriterKilledAtRandomLeavesEveryFileWholeOldOrNew) {
  TempDir dir;
  const std::string nick = Local("可靠小铺");
  const AccountFiles files(dir.path(), nick);
  ASSERT_TRUE(files.Usable());
  const Versions v;
  const std::string daysKey = Local(txt::kKeyAutoRateDays), presetKey = Local(txt::kKeyPresetText);

  // Another account's section, written first, must survive every rewrite of the settings file.
  ASSERT_TRUE(IniWrite(files.SettingsPath(), Local("别的店"), daysKey, "7"));
  ASSERT_TRUE(files.WriteGoodReview(v.good[0]));
  ASSERT_TRUE(files.WriteBadReview(v.bad[0]));
  ASSERT_TRUE(files.WriteAutoRateDaysText(v.days[0]));
  ASSERT_TRUE(files.WritePreset("1001", v.preset[0]));
  ASSERT_TRUE(files.WritePreset("1002", v.preset[0]));
  const std::string settings0 = *ReadWholeFile(files.SettingsPath());
  const std::string preset0 = *ReadWholeFile(files.PresetPath());

  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> delayUs(0, 40'000);
  int killsWithTemporaryLeft = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      Writer(files, v, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    ::close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(OneOf(v.good, files.ReadGoodReview()));
    EXPECT_TRUE(OneOf(v.bad, files.ReadBadReview()));

    const std::string settings = ReadWholeFile(files.SettingsPath()).value_or("");
    const std::string days = IniReadFrom(settings, nick, daysKey);
    EXPECT_TRUE(OneOf(v.days, days)) << days;
    EXPECT_EQ(settings, IniWriteTo(settings0, nick, daysKey, days));
    EXPECT_EQ(IniReadFrom(settings, Local("别的店"), daysKey), "7");

    const std::string preset = ReadWholeFile(files.PresetPath()).value_or("");
    const std::string a = IniReadFrom(preset, "1001", presetKey), b = IniReadFrom(preset, "1002", presetKey);
    EXPECT_TRUE(OneOf(v.preset, a));
    EXPECT_TRUE(OneOf(v.preset, b));
    EXPECT_EQ(preset, IniWriteTo(IniWriteTo(preset0, "1001", presetKey, a), "1002", presetKey, b));

    // A kill inside a write leaves its temporary file behind (hidden, never read as an account
    // file); the next start removes it (a start one second later than now), so that the next
    // round's count is its own.
    bool left = false;
    for (const auto& name : dir.Entries()) left = left || name.find(".tmp-") != std::string::npos;
    killsWithTemporaryLeft += left;
    Shell restarted;
    SetUpProgramFiles(restarted, dir.path(), dir.File("unused"), static_cast<long long>(std::time(nullptr)) + 1);
    for (const auto& name : dir.Entries()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    if (HasFailure()) break;
  }
  // Shows how many kills landed inside a write rather than between two.
  RecordProperty("KillsInsideAWrite", killsWithTemporaryLeft);
  std::printf("%d of %d kills landed inside a write\n", killsWithTemporaryLeft, kKills);
  // The settings, preset and two review files, and the locks that changes of the first two hold.
  EXPECT_EQ(dir.Entries().size(), 6u);
}

}  // namespace
}  // namespace rovanta::test
