#include "cookies/domain_of_url.h"

#include <vector>

#include "text/local_text.h"
#include "text/text_between.h"

namespace rovanta {

std::string DomainOfUrl(std::string_view urlOrHost) {
  std::string text = LowerAsciiLocal(urlOrHost);
  if (text.empty() || text.back() != '/') text += '/';

  std::string host;
  if (text.compare(0, 8, "https://") == 0) {
    host = TextBetween(text, "https://", "/");
  } else {
    if (text.find("http://") == std::string::npos) text.insert(0, "http://");
    host = TextBetween(text, "http://", "/");
  }

  // The labels are counted before the port goes; the port stays on the last label meanwhile.
  std::vector<std::string> labels = SplitLocal(host, ".");
  if (labels.size() >= 2) host = labels[labels.size() - 2] + "." + labels.back();

  const size_t colon = host.find(':');
  if (colon != std::string::npos) host.erase(colon);
  return host;
}

}  // namespace rovanta
