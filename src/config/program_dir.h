#pragma once
// Where the program's own files live: the directory that holds the running executable.
#include <string>
#include <string_view>

namespace rovanta {

// Directory of the running executable (from /proc/self/exe), without a trailing '/'; "/" for
// an executable in the root directory; empty when it cannot be found.
[[nodiscard]] std::string ProgramDirectory();

// The executable's own file name with its extension and without any directory, as the file
// system spells it (UTF-8); empty when it cannot be found.
[[nodiscard]] std::string ExecutableFileName();

// When this process started, in seconds since the epoch (from /proc); the current time when
// that cannot be read.
long long ProcessStartTime();

}  // namespace rovanta
