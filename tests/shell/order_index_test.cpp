#include "shell/order_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace rovanta {
namespace {

TEST(OrderIndex, DigitKeysKeepLeadingZerosApartAndOtherKeysIgnoreCase) {
  OrderIndex index;
  index.Add("7");
  index.Add("Ab12");
  EXPECT_TRUE(index.Contains("7"));
  EXPECT_FALSE(index.Contains("007"));
  EXPECT_FALSE(index.Contains(""));
  EXPECT_TRUE(index.Contains("aB12"));
  index.Add("1234567890123456789012");  // too long for the flat table
  EXPECT_TRUE(index.Contains("1234567890123456789012"));
  EXPECT_FALSE(index.Contains("1234567890123456789013"));
}

// Random adds and removes, many colliding in the table, against a plain map of counts:
// deletion must never lose an entry that shares a probe run.
TEST(OrderIndex, MatchesAReferenceMapUnderRandomAddsAndRemoves) {
  std::mt19937 rng(20261230);
  std::uniform_int_distribution<int> pick(0, 3000);
  std::uniform_int_distribution<int> op(0, 2);
  OrderIndex index;
  std::map<std::string, int> reference;
  for (int step = 0; step < 60000; ++step) {
    const std::string key = std::to_string(pick(rng) * 1000003LL);
    if (op(rng) != 0) {
      index.Add(key);
      ++reference[key];
    } else {
      index.Remove(key);
      auto it = reference.find(key);
      if (it != reference.end() && --it->second == 0) reference.erase(it);
    }
    if (step % 997 == 0) {
      for (int k = 0; k <= 3000; ++k) {
        const std::string probe = std::to_string(k * 1000003LL);
        ASSERT_EQ(index.Contains(probe), reference.count(probe) != 0) << probe << " at step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace rovanta
