#pragma once
// Conversions between code page 936 (GBK) texts and UTF-8 / UTF-16. Every conversion of
// the program goes through here; none reports failure.
#include <cstdint>
#include <string>
#include <string_view>

namespace rovanta {

// UTF-8 bytes to a local text. Ends at the first zero byte; invalid sequences become
// U+FFFD and then the default character "?", as do characters GBK cannot hold.
std::string Utf8ToLocal(std::string_view utf8);

// UTF-16LE code units given as bytes to a local text. Ends at the first zero unit.
std::string WideToLocal(std::string_view utf16leBytes);

// The local form of each UTF-16 unit, for converting one unit at a time as WideToLocal of that
// unit alone would: 65 536 entries, each the byte (0x01 to 0x80), lead << 8 | trail for a
// double-byte character, or 0 where GBK has no character (a surrogate included; for unit 0 the
// text ends). Built once from the same conversion table as WideToLocal.
const uint16_t* WideUnitLocalCodes();

// Local text to UTF-8 (the wire form of request bodies). Bytes GBK cannot decode become U+FFFD.
std::string LocalToUtf8(std::string_view local);

// Local text to UTF-16 and back, for the widget edge.
std::u16string LocalToUtf16(std::string_view local);
std::string Utf16ToLocal(std::u16string_view utf16);

}  // namespace rovanta
