#pragma once
// Conversions between code page 936 (GBK) texts and UTF-8 / UTF-16. Every conversion of
// the program goes through here; none reports failure.
#include <string>
#include <string_view>

namespace rovanta {

// UTF-8 bytes to a local text. Ends at the first zero byte; invalid sequences become
// U+FFFD and then the default character "?", as do characters GBK cannot hold.
std::string Utf8ToLocal(std::string_view utf8);

// UTF-16LE code units given as bytes to a local text. Ends at the first zero unit.
std::string WideToLocal(std::string_view utf16leBytes);

// Appends the local form of one UTF-16 unit, as WideToLocal of that unit alone would give it:
// "?" where GBK has no character (a lone surrogate included), nothing for the zero unit.
void AppendWideUnitAsLocal(std::string& out, char16_t unit);

// Local text to UTF-8 (the wire form of request bodies). Bytes GBK cannot decode become U+FFFD.
std::string LocalToUtf8(std::string_view local);

// Local text to UTF-16 and back, for the widget edge.
std::u16string LocalToUtf16(std::string_view local);
std::string Utf16ToLocal(std::u16string_view utf16);

}  // namespace rovanta
