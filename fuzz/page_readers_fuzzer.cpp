// What the engine reads out of whole pages: the sold-items reply into the two lists, the rating
// form into a post, the rating reply into success or failure.
#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "text/text_between.h"
#include "text/ascii.h"
#include "orders/sold_orders.h"
#include "rating/submit_rating.h"

namespace {

void CheckList(const rovanta::OrderList& list) {
  std::set<std::string> seen;
  for (int r = 0; r < list.RowCount(); ++r) {
    const std::string& order = list.Text(r, 0);
    FUZZ_CHECK(rovanta::AllAsciiDigits(order));
    FUZZ_CHECK(seen.insert(order).second);
    FUZZ_CHECK(list.ContainsOrder(order));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = rovanta::fuzz::Split(rovanta::fuzz::AsView(data, size), 2);
  const std::string_view page = parts[0];

  rovanta::Shell shell;
  // The same page twice: the second reading adds nothing.
  const auto first = rovanta::FillListsFromPage(shell, page);
  const int rows1 = shell.main.超级列表框1.RowCount(), rows2 = shell.main.超级列表框2.RowCount();
  FUZZ_CHECK(static_cast<size_t>(rows1 + rows2) <= first.orderMatches);
  const rovanta::SoldItemsPage parsed = rovanta::ParseSoldItemsPage(page);
  FUZZ_CHECK(parsed.orders.size() == first.orderMatches && parsed.hasOrderBlock == first.hasOrderBlock);
  rovanta::FillListsFromPage(shell, page);
  FUZZ_CHECK(shell.main.超级列表框1.RowCount() == rows1 && shell.main.超级列表框2.RowCount() == rows2);
  CheckList(shell.main.超级列表框1);
  CheckList(shell.main.超级列表框2);

  (void)rovanta::CutBetween(page, parts[1], "</script>");

  if (auto post = rovanta::BuildRatingPost(page, rovanta::kBadScore, parts[1])) {
    FUZZ_CHECK(post->body.compare(0, 11, "_tb_token_=") == 0);
  }
  (void)rovanta::RatingReplySucceeded(page);
  return 0;
}
