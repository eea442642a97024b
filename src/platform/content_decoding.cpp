#include "platform/content_decoding.h"

#include <zlib.h>

#include <vector>

#include "text/ascii.h"

namespace rovanta {

namespace {

std::string LowerTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return AsciiLowered(s);
}

// Inflates one stream that starts at `in[pos]`; `pos` moves behind it. kBadCoding unless the
// stream reached its end marker; kTooLarge as soon as `out` would pass `maxBytes`.
DecodeResult InflateOne(std::string_view in, size_t& pos, int windowBits, std::string& out, size_t maxBytes) {
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) return DecodeResult::kBadCoding;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + pos));
  zs.avail_in = static_cast<uInt>(in.size() - pos);
  char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - zs.avail_out;
    if (produced > maxBytes - out.size()) {
      inflateEnd(&zs);
      return DecodeResult::kTooLarge;
    }
    out.append(chunk, produced);
    // Out of input without the end marker: the body was cut short.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  pos = in.size() - zs.avail_in;
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? DecodeResult::kDecoded : DecodeResult::kBadCoding;
}

DecodeResult Gunzip(std::string_view in, std::string& out, size_t maxBytes) {
  size_t pos = 0;
  // A body may hold several gzip members one after the other.
  do {
    if (DecodeResult r = InflateOne(in, pos, 15 + 16, out, maxBytes); r != DecodeResult::kDecoded) return r;
  } while (in.size() - pos >= 2 && static_cast<unsigned char>(in[pos]) == 0x1F &&
           static_cast<unsigned char>(in[pos + 1]) == 0x8B);
  return DecodeResult::kDecoded;
}

// "deflate" is meant to be zlib-wrapped; some servers send the bare stream.
DecodeResult Inflate(std::string_view in, std::string& out, size_t maxBytes) {
  size_t pos = 0;
  const bool zlibHeader = in.size() >= 2 && (static_cast<unsigned char>(in[0]) & 0x0F) == 8 &&
                          ((static_cast<unsigned char>(in[0]) << 8) | static_cast<unsigned char>(in[1])) % 31 == 0;
  return InflateOne(in, pos, zlibHeader ? 15 : -15, out, maxBytes);
}

}  // namespace

DecodeResult DecodeContentWithin(std::string_view contentEncoding, std::string& body, size_t maxBytes) {
  std::vector<std::string> codings;
  size_t start = 0;
  while (start <= contentEncoding.size()) {
    size_t comma = contentEncoding.find(',', start);
    if (comma == std::string_view::npos) comma = contentEncoding.size();
    std::string coding = LowerTrimmed(contentEncoding.substr(start, comma - start));
    if (!coding.empty() && coding != "identity") codings.push_back(std::move(coding));
    start = comma + 1;
  }
  if (codings.size() > kMaxContentCodings) return DecodeResult::kBadCoding;
  // Codings are listed in the order they were applied.
  for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
    if (body.empty()) return DecodeResult::kDecoded;  // nothing sent (HEAD, 204, an empty page)
    std::string out;
    DecodeResult r = DecodeResult::kBadCoding;
    if (*it == "gzip" || *it == "x-gzip") {
      r = Gunzip(body, out, maxBytes);
    } else if (*it == "deflate") {
      r = Inflate(body, out, maxBytes);
    }
    if (r != DecodeResult::kDecoded) return r;
    body = std::move(out);
  }
  return DecodeResult::kDecoded;
}

}  // namespace rovanta
