#pragma once
// Counts of order numbers (ASCII letter case ignored) for the order lists. Order numbers are
// nearly always digits: those are kept in a flat open-addressing table with no allocation per
// entry, which keeps filling a list of tens of thousands of orders close to the cost of parsing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rovanta {

class OrderIndex {
 public:
  void Add(std::string_view orderNumber);
  void Remove(std::string_view orderNumber);
  [[nodiscard]] bool Contains(std::string_view orderNumber) const;
  void Clear();

 private:
  struct Slot {
    uint64_t value = 0;
    uint8_t length = 0;  // 0 marks an empty slot
    int32_t count = 0;
  };
  struct DigitKey {
    uint64_t value;
    uint8_t length;  // keeps "007" apart from "7"
  };
  // The key of a short digit text; nullopt for any other order number.
  [[nodiscard]] static std::optional<DigitKey> DigitKeyOf(std::string_view orderNumber);
  [[nodiscard]] static std::string FoldedKey(std::string_view orderNumber);
  [[nodiscard]] size_t Home(uint64_t value) const;
  [[nodiscard]] size_t Find(uint64_t value, uint8_t length) const;  // slot index, or slots_.size()
  void Grow();

  std::vector<Slot> slots_;  // power-of-two size
  size_t used_ = 0;
  std::unordered_map<std::string, int> others_;  // lower-cased keys that are not short digit texts
};

}  // namespace rovanta
