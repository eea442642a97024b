#include "platform/content_decoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/local_servers.h"

namespace rovanta {
namespace {

using test::Compress;

// Within the requester's cap: the decoded body, or nullopt for either failure.
std::optional<std::string> DecodeContent(std::string_view contentEncoding, std::string body) {
  if (DecodeContentWithin(contentEncoding, body, kMaxBodyBytes) != DecodeResult::kDecoded) return std::nullopt;
  return body;
}

TEST(DecodeContent, UndoesTheListedCodingsAndRefusesBrokenOrUnknownOnes) {
  const std::string page = std::string(100000, 'a') + "\xD6\xD0\xCE\xC4" + std::string(777, 'z');
  const std::string gz = Compress(page, 31);
  std::string cut = gz.substr(0, gz.size() / 2);
  std::string flipped = gz;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  std::string noTrailer = gz.substr(0, gz.size() - 4);  // the CRC and length of the end are missing

  struct Case {
    const char* what;
    const char* encoding;
    std::string body;
    bool ok;
    std::string decoded;
  } cases[] = {
      {"none", "", page, true, page},
      {"identity", "identity", page, true, page},
      {"gzip", "gzip", gz, true, page},
      {"x-gzip in capitals", "X-GZIP", gz, true, page},
      {"zlib deflate", "deflate", Compress(page, 15), true, page},
      {"raw deflate", "Deflate", Compress(page, -15), true, page},
      {"two codings, in the order applied", "deflate, gzip", Compress(Compress(page, 15), 31), true, page},
      {"two headers", "gzip,identity", gz, true, page},
      {"two gzip members", "gzip", Compress("ab", 31) + Compress("cd", 31), true, "abcd"},
      {"empty body", "gzip", "", true, ""},
      {"cut off", "gzip", cut, false, ""},
      {"end of the gzip member missing", "gzip", noTrailer, false, ""},
      {"corrupt", "gzip", flipped, false, ""},
      {"not compressed at all", "gzip", page, false, ""},
      {"unknown coding", "br", gz, false, ""},
  };
  for (Case& c : cases) {
    const std::optional<std::string> body = DecodeContent(c.encoding, c.body);
    EXPECT_EQ(body.has_value(), c.ok) << c.what;
    if (c.ok && body) {
      EXPECT_EQ(*body, c.decoded) << c.what;
    }
  }
}

}  // namespace
}  // namespace rovanta
