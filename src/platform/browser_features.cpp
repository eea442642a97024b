#include "platform/browser_features.h"

#include <string>

#include "text/readings.h"

namespace rovanta {
namespace {
constexpr size_t kVersionBuffer = 100;  // the value is read through a buffer of this size
}

int32_t BrowserVersionNumber(const Registry& registry) {
  std::string version = registry.ReadMachineString(kBrowserVersionValue);
  if (version.size() > kVersionBuffer - 1) version.resize(kVersionBuffer - 1);
  size_t first = version.find('.');
  if (first == std::string::npos) return 0;
  size_t start = first + 1;
  size_t second = version.find('.', start);
  if (second == std::string::npos) return 0;
  return ReadInteger(std::string_view(version).substr(start, second - start));
}

int32_t EmulationValueFor(int32_t n) {
  if (n >= 10) return 10000;
  if (n == 9) return 9999;
  if (n == 8) return 8888;
  return 0;
}

void WriteBrowserFeatureValues(Registry& registry, std::string_view exeFileName) {
  std::string gpu(kGpuRenderingKey);
  gpu.append(exeFileName);
  // The values only tune the embedded engine; a registry that takes none changes nothing else.
  static_cast<void>(registry.WriteDword(gpu, 1));

  int32_t value = EmulationValueFor(BrowserVersionNumber(registry));
  if (value == 0) return;
  std::string emulation(kBrowserEmulationKey);
  emulation.append(exeFileName);
  static_cast<void>(registry.WriteDword(emulation, static_cast<uint32_t>(value)));
}

}  // namespace rovanta
