#pragma once
// Undoes the content codings of a reply body (gzip, deflate) as its Content-Encoding lists them.
#include <string>
#include <string_view>

namespace rovanta {

// `contentEncoding`: the reply's Content-Encoding values joined by ","; empty for none. Decodes
// `body` in place. False, with `body` left unspecified, for a coding other than gzip, x-gzip,
// deflate and identity, and for a stream that is corrupt or ends before its end marker.
bool DecodeContent(std::string_view contentEncoding, std::string& body);

}  // namespace rovanta
