#include "app/pictures.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace rovanta {

QPixmap PixmapFromBytes(const std::string& bytes) {
  QPixmap pixmap;
  if (!bytes.empty()) {
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
  }
  return pixmap;
}

QIcon IconFromBytes(const std::string& bytes) {
  const QPixmap pixmap = PixmapFromBytes(bytes);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// The program's icon (a shopping bag with a rating star), rendered from the same SVG file and in
// the same way as the installed icon's PNG sizes, so that the window, the tray and the desktop
// show one picture.
QPixmap BuiltInPicture(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer svg(QStringLiteral(":/rovanta.svg"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  return QPixmap::fromImage(image);
}

QIcon BuiltInIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(BuiltInPicture(size));
  return icon;
}

}  // namespace rovanta
