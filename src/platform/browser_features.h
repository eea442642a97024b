#pragma once
// The embedded browser's rendering mode, set through registry values named after the
// executable's own file name.
#include <cstdint>
#include <string_view>

#include "platform/registry.h"

namespace rovanta {

// Value "Version" of HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Internet Explorer (a machine value
// of the registry layer, see Registry::SetMachineString), read through a 100-byte buffer.
inline constexpr std::string_view kBrowserVersionValue =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Version";
// Each is a key followed by a backslash; the executable's file name is appended as value name.
inline constexpr std::string_view kGpuRenderingKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_GPU_RENDERING\\";
inline constexpr std::string_view kBrowserEmulationKey =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION\\";

// The second dot-separated component of the version text read as an integer; 0 when the text
// has fewer than two dots.
[[nodiscard]] int32_t BrowserVersionNumber(const Registry& registry);

// 10000 for n >= 10, 9999 for 9, 8888 for 8, else 0 (no value is written).
[[nodiscard]] int32_t EmulationValueFor(int32_t n);

// FEATURE_GPU_RENDERING = 1, then FEATURE_BROWSER_EMULATION = EmulationValueFor(version number)
// when that is not 0, both as DWORDs under exeFileName. Results are not looked at.
void WriteBrowserFeatureValues(Registry& registry, std::string_view exeFileName);

}  // namespace rovanta
