#pragma once
// Undoes the content codings of a reply body (gzip, deflate) as its Content-Encoding lists them.
#include <cstddef>
#include <string>
#include <string_view>

namespace rovanta {

// The most a reply body may hold, as received and after each decoding layer. A marketplace page
// is well under 1 MiB; past this the reply is refused rather than held (a few KiB of stacked
// gzip can decode to gigabytes).
inline constexpr std::size_t kMaxBodyBytes = std::size_t{32} << 20;

// More codings than this on one reply are refused: no server of ours stacks them, and each layer
// can multiply the size a thousandfold.
inline constexpr std::size_t kMaxContentCodings = 2;

enum class DecodeResult { kDecoded, kBadCoding, kTooLarge };

// `contentEncoding`: the reply's Content-Encoding values joined by ","; empty for none. Decodes
// `body` in place. kBadCoding for a coding other than gzip, x-gzip, deflate and identity, for
// more than kMaxContentCodings of them, and for a stream that is corrupt or ends before its end
// marker; kTooLarge as soon as a layer's output passes `maxBytes`, without decoding further.
// `body` is unspecified after a failure.
[[nodiscard]] DecodeResult DecodeContentWithin(std::string_view contentEncoding, std::string& body,
                                               std::size_t maxBytes);

}  // namespace rovanta
