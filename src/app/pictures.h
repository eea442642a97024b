#pragma once
// Pictures at the widget edge: image file bytes to pixmaps, and the built-in product picture
// and tray icon shown before a seller's avatar is known.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <cstdint>
#include <string>

namespace rovanta {

// A colour value 0x00BBGGRR (red in the lowest byte), as the models keep it.
inline QColor FromColorRef(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// The picture an image file's bytes hold (PNG, JPEG, GIF, BMP, ICO); null when none.
QPixmap PixmapFromBytes(const std::string& bytes);
// An icon file's (or any picture's) bytes as an icon; null when they hold none.
QIcon IconFromBytes(const std::string& bytes);

QPixmap BuiltInPicture(int size);
// Drawn once per run, on the UI thread.
QIcon BuiltInIcon();

}  // namespace rovanta
