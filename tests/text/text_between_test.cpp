#include "text/text_between.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

TEST(TextBetween, CutsBetweenFirstLeftMarkerAndNextRightMarker) {
  struct Case {
    const char* subject;
    const char* left;
    const char* right;
    const char* out;
  } cases[] = {
      {"https://trade.example.com/path", "://", "/", "trade.example.com"},
      {"a[1]b[2]", "[", "]", "1"},               // first left marker counts
      {"]x[y", "[", "]", ""},                    // right marker only before the left one
      {"<<a>>", "<<", "<", ""},                  // a right marker inside the left one does not count
      {"abXYcd", "ab", "XY", ""},                // right follows left directly
      {"abc", "z", "c", ""},                     // no left marker
      {"abc", "a", "z", ""},                     // no right marker
      {"AbcaBC", "a", "C", "B"},                 // letter case counts for both markers
  };
  for (const auto& c : cases) EXPECT_EQ(TextBetween(c.subject, c.left, c.right), c.out) << c.subject;
}

}  // namespace
}  // namespace rovanta
