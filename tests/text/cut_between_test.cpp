#include "text/text_between.h"

#include <gtest/gtest.h>

namespace rovanta {
namespace {

struct CutCase {
  const char* data;
  const char* start;
  const char* end;
  const char* expected;
};

class CutBetweenTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutBetweenTest, CutsBetweenFirstStartAndNextEnd) {
  const auto& c = GetParam();
  EXPECT_EQ(CutBetween(c.data, c.start, c.end), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutBetweenTest,
    testing::Values(CutCase{"xx mainOrders[1,2]</script> yy", "mainOrders", "</script>", "[1,2]"},
                    CutCase{"mainOrders a </script> b </script>", "mainOrders", "</script>", " a "},
                    // Only the first start marker counts; an end marker before it is not looked at.
                    CutCase{"</script> mainOrders b </script> mainOrders c", "mainOrders", "</script>", " b "},
                    CutCase{"no marker here </script>", "mainOrders", "</script>", ""},
                    CutCase{"mainOrders but never closed", "mainOrders", "</script>", ""},
                    CutCase{"mainOrders</script>", "mainOrders", "</script>", ""},
                    // Letter case counts.
                    CutCase{"mainOrders x </SCRIPT>", "mainOrders", "</script>", ""},
                    CutCase{"mainOrders x </SCRIPT>", "mainOrders", "</SCRIPT>", " x "},
                    // An end marker overlapping the start marker does not count.
                    CutCase{"abcabc", "abc", "bc", "a"}));

TEST(CutBetweenBytes, KeepsBytesUnconverted) {
  const std::string data = std::string("S\xD5\xC5\x00\xFF", 5) + "E";
  EXPECT_EQ(CutBetween(data, "S", "E"), std::string("\xD5\xC5\x00\xFF", 4));
}

}  // namespace
}  // namespace rovanta
