#pragma once
// The seller's avatar pictures, drawn at start: 80 x 80, four quadrants of known colours
// (top left red, top right green, bottom left blue, bottom right white), so a test can tell
// the picture from its 32 x 32 icon.
#include <string>

namespace sandbox {

std::string AvatarPng();
std::string AvatarJpeg();

}  // namespace sandbox
