/*
 * Guards the hand-kept capture indices of the page patterns. Each pattern is split at its capture
 * groups, and the text in front of a group must name the field that its index claims to read. The
 * order and profile patterns are also run on small sample pages, so that the captured values are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/page_pattern.h"
#include "text/page_patterns.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

// The pattern text in front of each capture group, from the end of the previous one.
std::vector<std::string_view> TextBeforeEachCapture(std::string_view pattern) {
  // Only groups spelled exactly like this are found; the count check in each test fails if a
  // pattern's declared number of captures differs. For "a(.*?)b(.*?)c" the result is "a" and "b",
  // and the tail is dropped. The views point into the pattern, which must outlive them.
  constexpr std::string_view kGroup = "(.*?)";
  std::vector<std::string_view> out;
  size_t from = 0;
  for (size_t at = pattern.find(kGroup); at != std::string_view::npos; at = pattern.find(kGroup, from)) {
    out.push_back(pattern.substr(from, at - from));
    from = at + kGroup.size();
  }
  return out;
}

// The closing quote mark is left out, so a field name that carries on, such as one with an index
// in brackets, still matches. So does a longer name with the same beginning.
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
  // Index 1 is the item table, so the order of the rows above matters. These two captures are
  // added by hand to be checked with the listed fields.
  tables[1].fields.push_back({"bizOrderIds", patterns::rating_item::kBizOrderId});
  tables[1].fields.push_back({"rates", patterns::rating_item::kRates});
  for (const Table& t : tables) {
    const std::vector<std::string_view> before = TextBeforeEachCapture(t.pattern);
    ASSERT_EQ(before.size(), t.captures) << t.name;
    for (const patterns::FieldCapture& f : t.fields) {
      // Captures count from 1 and the vector from 0. An index of 0 would wrap around in the
      // subtraction below, so both bounds must stop the test.
      ASSERT_GE(f.capture, 1u) << t.name << " " << f.field;
      ASSERT_LE(f.capture, before.size()) << t.name << " " << f.field;
      EXPECT_TRUE(NamesField(before[f.capture - 1], f.field))
          << t.name << ": capture " << f.capture << " follows " << before[f.capture - 1] << ", not " << f.field;
    }
  }
}

// The order and profile patterns are read by index: each index must follow its page field and
// read that field's value from a page. The profile's two values follow the same field name, so
// the sample page tells them apart.
TEST(PagePatternCaptures, OrderAndProfileIndicesReadTheFieldsTheyAreNamedFor) {
  struct Field {
    const char* name;
    size_t capture;
    std::string_view fieldBefore;  // the page text the pattern writes before the capture
    // The order page escapes its quote marks, so the capture that ends at a quote keeps the
    // backslash before it: the status reads as "rated" plus a backslash.
    std::string value;             // what the capture reads from the sample page
  };
  struct Table {
    const char* name;
    std::string_view pattern;  // UTF-8
    size_t captures;
    std::string page;  // local text
    std::vector<Field> fields;
  } tables[] = {
      {"order",
       patterns::kOrder,
       patterns::order::kCaptures,
       R"(userID=%u4E70&from=sold&biz_order_id=1001&his=false "style\":\"t16\",\"text\":\"rated\")",
       {{"buyer", patterns::order::kBuyer, "userID=", "%u4E70"},
        {"order number", patterns::order::kOrderNumber, "biz_order_id=", "1001"},
        {"rating status", patterns::order::kRatingStatus, "text", "rated\\"}}},
      {"profile",
       patterns::kProfile,
       patterns::profile::kCaptures,
       Local("<span>编辑资料</span>\n<img src=\"//avatar.test/a.jpg\">\n"
             "<input id=\"J_SellerNick\" value=\"卖家\">\n<input id=\"J_SellerUserId\" value=\"12345\">"),
       {{"avatar", patterns::profile::kAvatar, "src=", "avatar.test/a.jpg"},
        {"seller nick", patterns::profile::kSellerNick, "value=", Local("卖家")},
        {"seller user id", patterns::profile::kSellerUserId, "value=", "12345"}}},
  };
  for (const Table& t : tables) {
    const std::vector<std::string_view> before = TextBeforeEachCapture(t.pattern);
    ASSERT_EQ(before.size(), t.captures) << t.name;
    // The pattern is converted first because the page is local text: in UTF-8 its Chinese
    // characters would be other bytes and could not match.
    const auto match = PagePattern(Local(t.pattern)).First(t.page);
    ASSERT_TRUE(match) << t.name;
    for (const Field& f : t.fields) {
      ASSERT_GE(f.capture, 1u) << t.name << " " << f.name;
      ASSERT_LE(f.capture, before.size()) << t.name << " " << f.name;
      // The field text may stand anywhere before the capture, so this alone cannot tell apart two
      // captures that follow the same text; the value check below does.
      EXPECT_NE(before[f.capture - 1].find(f.fieldBefore), std::string_view::npos)
          << t.name << ": capture " << f.capture << " follows " << before[f.capture - 1] << ", not " << f.fieldBefore;
      EXPECT_EQ((*match)[f.capture], f.value) << t.name << " " << f.name;
    }
  }
}

}  // namespace
}  // namespace rovanta
