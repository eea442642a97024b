#include "orders/cut_between.h"

#include "text/text_between.h"

namespace rovanta {

// Same cut as TextBetween: an end marker right behind the start marker gives empty text too.
std::string CutBetween(std::string_view data, std::string_view startMarker, std::string_view endMarker) {
  return TextBetween(data, startMarker, endMarker);
}

}  // namespace rovanta
