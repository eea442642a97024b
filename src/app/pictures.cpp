#include "app/pictures.h"

#include <QCoreApplication>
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

// Drawn once per run: the window and the tray show the same icon, and each drawing of the SVG
// file is time spent before the first page can load. Dropped with the application, before the
// pixmaps' platform goes.
QIcon BuiltInIcon() {
  static QIcon* drawn = nullptr;
  if (!drawn) {
    drawn = new QIcon;
    for (int size : {16, 32, 48}) drawn->addPixmap(BuiltInPicture(size));
    qAddPostRoutine([] {
      delete drawn;
      drawn = nullptr;
    });
  }
  return *drawn;
}

}  // namespace rovanta
