#include "app/pictures.h"

#include <QPainter>
#include <QPainterPath>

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

// A shopping bag with a tick: the product's own picture, drawn rather than shipped as a file.
QPixmap BuiltInPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 120, 40));
  p.drawRoundedRect(QRectF(s * 0.12, s * 0.30, s * 0.76, s * 0.62), s * 0.08, s * 0.08);
  QPen handle(QColor(255, 120, 40), s * 0.07);
  p.setPen(handle);
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(s * 0.32, s * 0.10, s * 0.36, s * 0.40), 0, 180 * 16);
  QPen tick(Qt::white, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(tick);
  QPainterPath path;
  path.moveTo(s * 0.32, s * 0.60);
  path.lineTo(s * 0.46, s * 0.74);
  path.lineTo(s * 0.70, s * 0.48);
  p.drawPath(path);
  return pixmap;
}

QIcon BuiltInIcon() {
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(BuiltInPicture(size));
  return icon;
}

}  // namespace rovanta
