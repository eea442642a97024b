#pragma once
// The texts of one column of an order list, top to bottom.
#include <string>
#include <vector>

#include "shell/order_list.h"

namespace rovanta::test {

inline std::vector<std::string> Column(const OrderList& list, int column) {
  std::vector<std::string> out;
  for (int r = 0; r < list.RowCount(); ++r) out.push_back(list.Text(r, column));
  return out;
}

}  // namespace rovanta::test
