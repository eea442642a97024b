#pragma once
// What a long run may grow, taken at one moment: the process's memory, its descriptors, and the
// rating history's database on disk.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "history/rating_history.h"
#include "support/soak_descriptors.h"

namespace rovanta::test {

// A line of the process's memory summary ("Pss:", "Pss_Anon:"), kB; -1 when absent.
inline long long ProcessMemoryKb(std::string_view key) {
  std::ifstream in("/proc/self/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size());
  return -1;
}

inline long long FileSize(const std::filesystem::path& p) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(p, ec);
  return ec ? 0 : static_cast<long long>(n);
}

struct Measure {
  long long pssKb = 0;
  // The anonymous and shared-memory part (heap, stacks): what the run itself can grow. The
  // file-backed rest is mostly shared libraries, whose PSS falls and rises with how many other
  // processes map them and with the page cache (a first run here measured 21 891 kB after day 1
  // and 12 018 kB at the end, with the anonymous part unchanged).
  long long anonKb = 0;
  Descriptors fds;
  long long dbBytes = 0;   // the database file and its write-ahead log
  long long walBytes = 0;
  size_t rows = 0;
};

inline Measure MeasureNow(const RatingHistory& history) {
  Measure m;
  m.pssKb = ProcessMemoryKb("Pss:");
  m.anonKb = ProcessMemoryKb("Pss_Anon:") + ProcessMemoryKb("Pss_Shmem:");
  m.fds = OpenDescriptors();
  m.dbBytes = FileSize(history.Path());
  m.walBytes = FileSize(history.Path() + "-wal");
  size_t n = 0;
  history.ForEach({}, [&n](const RatingRecord&) {
    ++n;
    return true;
  });
  m.rows = n;
  return m;
}

}  // namespace rovanta::test
