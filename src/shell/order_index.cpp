/*
 * Counts how often each order number is listed, so that duplicates survive the removal of one
 * copy. Texts of up to 18 digits go to a linear-probing table keyed by value and length, all
 * others to a map under their lower-cased text. Adding, removing and looking up choose between the
 * two by the same test, so a number is always sought where it was put. The table is kept at most
 * half full, which is what ends every probe at an empty slot.
 */
#include "shell/order_index.h"

#include <optional>

#include "text/ascii.h"

namespace rovanta {

namespace {
constexpr size_t kMaxDigits = 18;  // below 10^18, so a value fits 64 bits with room to spare
}

std::optional<OrderIndex::DigitKey> OrderIndex::DigitKeyOf(std::string_view orderNumber) {
  const std::optional<uint64_t> v = AsciiDigitsValue(orderNumber, kMaxDigits);
  if (!v) return std::nullopt;
  return DigitKey{*v, static_cast<uint8_t>(orderNumber.size())};
}

std::string OrderIndex::FoldedKey(std::string_view orderNumber) {
  return AsciiLowered(orderNumber);
}

// The mask stands in for a modulo, so the table size must be a power of two and not zero.
size_t OrderIndex::Home(uint64_t value) const {
  return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
}

size_t OrderIndex::Find(uint64_t value, uint8_t length) const {
  // With no table yet, 0 equals slots_.size(), which callers read as not found.
  if (slots_.empty()) return 0;
  const size_t mask = slots_.size() - 1;
  for (size_t i = Home(value);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.length == 0) return slots_.size();
    if (s.value == value && s.length == length) return i;
  }
}

void OrderIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.length == 0) continue;
    // The old keys are distinct, so the first free slot will do without comparing; counts travel
    // along and used_ stays as it is.
    size_t i = Home(s.value);
    while (slots_[i].length != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void OrderIndex::Add(std::string_view orderNumber) {
  const std::optional<DigitKey> key = DigitKeyOf(orderNumber);
  if (!key) {
    ++others_[FoldedKey(orderNumber)];
    return;
  }
  // Grows before probing, so slot numbers found below stay valid. With 64 slots, the 33rd key
  // makes 66 > 64 and doubles the table.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t found = Find(key->value, key->length);
  if (found != slots_.size()) {
    ++slots_[found].count;
    return;
  }
  const size_t mask = slots_.size() - 1;
  size_t i = Home(key->value);
  while (slots_[i].length != 0) i = (i + 1) & mask;
  slots_[i] = Slot{key->value, key->length, 1};
  ++used_;
}

void OrderIndex::Remove(std::string_view orderNumber) {
  const std::optional<DigitKey> key = DigitKeyOf(orderNumber);
  if (!key) {
    auto it = others_.find(FoldedKey(orderNumber));
    if (it != others_.end() && --it->second <= 0) others_.erase(it);
    return;
  }
  size_t hole = Find(key->value, key->length);
  // A number that was never added is ignored.
  if (hole == slots_.size()) return;
  if (--slots_[hole].count > 0) return;
  // Backward-shift deletion: pull later entries of the probe run into the hole so that every
  // lookup still reaches its key without tombstones.
  const size_t mask = slots_.size() - 1;
  slots_[hole] = Slot{};
  --used_;
  for (size_t i = (hole + 1) & mask; slots_[i].length != 0; i = (i + 1) & mask) {
    const size_t home = Home(slots_[i].value);
    // Move the entry when the hole lies cyclically between its home and its slot.
    const bool movable = ((i - home) & mask) >= ((i - hole) & mask);
    // With the hole at 5, an entry in slot 7 whose home is 4 moves (3 >= 2); one whose home is 6
    // stays (1 < 2), since in slot 5 a probe from 6 would miss it.
    if (movable) {
      slots_[hole] = slots_[i];
      slots_[i] = Slot{};
      hole = i;
    }
  }
}

bool OrderIndex::Contains(std::string_view orderNumber) const {
  const std::optional<DigitKey> key = DigitKeyOf(orderNumber);
  if (!key) return others_.count(FoldedKey(orderNumber)) != 0;
  return Find(key->value, key->length) != slots_.size();
}

void OrderIndex::Clear() {
  slots_.clear();
  used_ = 0;
  others_.clear();
}

}  // namespace rovanta
