#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/page_patterns.h"

namespace rovanta {
namespace {

// The pattern text in front of each capture group, from the end of the previous one.
std::vector<std::string_view> TextBeforeEachCapture(std::string_view pattern) {
  constexpr std::string_view kGroup = "(.*?)";
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t at = pattern.find(kGroup); at != std::string_view::npos; at = pattern.find(kGroup, from)) {
    out.push_back(pattern.substr(from, at - from));
    from = at + kGroup.size();
  }
  return out;
}

bool NamesField(std::string_view before, std::string_view field) {
  return before.find("name=\"" + std::string(field)) != std::string_view::npos ||
         before.find("name='" + std::string(field)) != std::string_view::npos;
}

TEST(RatingFormCaptures, EveryNamedCaptureIsTheFieldItIsNamedFor) {
  struct Table {
    const char* name;
    std::string_view pattern;
    size_t captures;
    std::vector<patterns::FieldCapture> fields;
  } tables[] = {
      {"header", patterns::kRatingHeader, patterns::rating_header::kCaptures,
       {std::begin(patterns::rating_header::kFields), std::end(patterns::rating_header::kFields)}},
      {"item", patterns::kRatingItem, patterns::rating_item::kCaptures,
       {std::begin(patterns::rating_item::kFields), std::end(patterns::rating_item::kFields)}},
  };
  tables[1].fields.push_back({"bizOrderIds", patterns::rating_item::kBizOrderId});
  tables[1].fields.push_back({"rates", patterns::rating_item::kRates});
  for (const Table& t : tables) {
    const std::vector<std::string_view> before = TextBeforeEachCapture(t.pattern);
    ASSERT_EQ(before.size(), t.captures) << t.name;
    for (const patterns::FieldCapture& f : t.fields) {
      ASSERT_GE(f.capture, 1u) << t.name << " " << f.field;
      ASSERT_LE(f.capture, before.size()) << t.name << " " << f.field;
      EXPECT_TRUE(NamesField(before[f.capture - 1], f.field))
          << t.name << ": capture " << f.capture << " follows " << before[f.capture - 1] << ", not " << f.field;
    }
  }
}

}  // namespace
}  // namespace rovanta
