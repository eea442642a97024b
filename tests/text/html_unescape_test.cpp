/*
 * Checks that character references in an attribute value become local code page text, and that
 * whatever is not a complete, known reference stays exactly as written.
 */
#include "text/html_unescape.h"

#include <gtest/gtest.h>

#include "text/charset.h"

namespace rovanta {
namespace {

// Decoded output is not scanned again: "&amp;amp;" gives "&" and then the plain text "amp;". The
// decimal 20013 and the hexadecimal 4E2D are the same character, so that row must yield it twice.
TEST(HtmlUnescape, DecodesTheReferencesOfAnAttributeValueAndLeavesTheRestAsWritten) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"nothing to decode", "buyer_a", "buyer_a"},
      {"the five named ones", "A&amp;B &lt;x&gt; &quot;q&quot; &apos;", "A&B <x> \"q\" '"},
      {"decoded once, not twice", "&amp;amp;", "&amp;"},
      {"decimal and hexadecimal", "&#39;&#x41;&#X42;", "'AB"},
      {"a Chinese character, in the local code page", "&#x4E2D;&#20013;", Utf8ToLocal("中中")},
      {"local text around a reference", Utf8ToLocal("买家&amp;乙"), Utf8ToLocal("买家&乙")},
      {"a character the code page lacks", "&#x1F600;", "?"},
      {"no closing semicolon", "A&B", "A&B"},
      {"an ampersand at the end", "A&", "A&"},
      {"a name not in the list", "&nbsp;&copy;", "&nbsp;&copy;"},
      {"numbers that name no character", "&#0;&#xD800;&#x110000;&#;&#x;&#12a;", "&#0;&#xD800;&#x110000;&#;&#x;&#12a;"},
      {"a semicolon too far to close it", "&amp  x;", "&amp  x;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlUnescape(c.in), c.out) << c.name;
  }
}

}  // namespace
}  // namespace rovanta
