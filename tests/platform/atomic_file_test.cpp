#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace rovanta {
namespace {

using test::TempDir;

TEST(AtomicFile, WritesExactBytesAndReplacesWholeFile) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  const std::string bytes("\xbb\xb6\xd3\xad\r\n\0tail", 9);
  ASSERT_TRUE(WriteWholeFileAtomic(path, bytes));
  EXPECT_EQ(ReadWholeFile(path), bytes);
  ASSERT_TRUE(WriteWholeFileAtomic(path, "x"));
  EXPECT_EQ(ReadWholeFile(path), "x");
  ASSERT_TRUE(WriteWholeFileAtomic(path, ""));
  EXPECT_EQ(ReadWholeFile(path), "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});  // no temporary left
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  TempDir::Write(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteWholeFileAtomic(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, ReadsTellMissingFromUnreadable) {
  TempDir dir;
  EXPECT_EQ(ReadWholeFile(dir.File("none")), std::nullopt);
  EXPECT_EQ(ReadWholeFileOrEmpty(dir.File("none")), std::string());
  EXPECT_EQ(ReadWholeFile(dir.path()), std::nullopt);
  EXPECT_EQ(ReadWholeFileOrEmpty(dir.path()), std::nullopt);
}

TEST(AtomicFile, FailuresLeaveOldStateAndNoTemporary) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  // The reason goes up to the configuration window, which names it to the seller.
  const struct {
    std::string path;
    int error;
    const char* why;
  } kCases[] = {
      {dir.File("sub"), EISDIR, "a directory is not replaced"},
      {dir.File("missing/a.txt"), ENOENT, "no directory to write in"},
      {"", EINVAL, "no path at all"},
  };
  for (const auto& c : kCases) {
    const Outcome written = WriteWholeFileAtomic(c.path, "x");
    EXPECT_FALSE(written.Ok()) << c.why;
    EXPECT_EQ(written.Error(), c.error) << c.why;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
  EXPECT_TRUE(TempDir::EntriesOf(dir.File("sub")).empty());
}

// A write that fails half-way (here: the file size limit) keeps the old file whole.
TEST(AtomicFile, WriteFailingHalfWayKeepsOldFile) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  TempDir::Write(path, "old content");

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome written = WriteWholeFileAtomic(path, std::string(100000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written.Ok());
  EXPECT_EQ(written.Error(), EFBIG);
  EXPECT_EQ(TempDir::Read(path), "old content");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});
}

// A writer killed at any moment leaves either the old or the new content, never a mix.
TEST(AtomicFile, ProcessKilledMidWriteLeavesOldOrNewContent) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  const std::string oldContent(4u << 20, 'o');
  const std::string newContent(4u << 20, 'n');
  for (int round = 0; round < 6; ++round) {
    TempDir::Write(path, oldContent);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) static_cast<void>(WriteWholeFileAtomic(path, newContent));
    }
    ::usleep(static_cast<useconds_t>(500 + round * 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string now = TempDir::Read(path);
    EXPECT_TRUE(now == oldContent || now == newContent) << "round " << round << " size " << now.size();
  }
}

TEST(AtomicFile, ConcurrentWritersEachLeaveAWholeFile) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&path, t] {
      std::string content(10000 + t, static_cast<char>('a' + t));
      for (int i = 0; i < 30; ++i) EXPECT_TRUE(WriteWholeFileAtomic(path, content));
    });
  }
  for (auto& th : threads) th.join();
  std::string now = TempDir::Read(path);
  ASSERT_FALSE(now.empty());
  EXPECT_EQ(now, std::string(now.size(), now[0]));
  EXPECT_EQ(now.size(), 10000u + static_cast<size_t>(now[0] - 'a'));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace rovanta
