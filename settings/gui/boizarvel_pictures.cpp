/*
 * Draws the settings dialog's four button icons at run time into transparent 24-pixel pixmaps.
 * Each glyph gets a blank pixmap from Blank and a painter set up by Prepare, then draws with the
 * shared pieces Chip, Arrow and Plug. All coordinates are laid out on a 16-unit square. Save and
 * Load differ only in the arrow's direction and colour, and ConnectGlyph pairs two drawings for
 * the checkable Connect button.
 */
#include "settings/gui/boizarvel_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavlin::boizarvel_pictures {
namespace {

// This matches the 24 by 24 icon size the dialog gives its buttons, so the pixmaps are shown
// unscaled.
constexpr int kSize = 24;  // glyph square, px

const QColor kNavy(0x00, 0x00, 0x80);
const QColor kDark(0x30, 0x30, 0x30);

QPixmap Blank() {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// Paints on a 16-unit square scaled to the glyph.
void Prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  // The scale is 24 / 16 = 1.5, so a point at 16 units lands on pixel 24 and a 0.8-unit pen is 1.2
  // px wide.
  p.scale(kSize / 16.0, kSize / 16.0);
}

// A chip with its legs: the unit.
void Chip(QPainter& p, double y) {
  p.setPen(Qt::NoPen);
  p.setBrush(kDark);
  p.drawRect(QRectF(4, y, 8, 5));
  p.setPen(QPen(kDark, 0.8));
  // x takes 5, 7, 9 and 11, giving four legs above the body and four below, each 1.2 units long.
  for (double x = 5; x < 12; x += 2) {
    p.drawLine(QPointF(x, y - 1.2), QPointF(x, y));
    p.drawLine(QPointF(x, y + 5), QPointF(x, y + 6.2));
  }
  p.setPen(QPen(QColor(0xd0, 0xa0, 0x00), 0.8));
  p.drawLine(QPointF(5.5, y + 2.5), QPointF(10.5, y + 2.5));
}

void Arrow(QPainter& p, double from_y, double to_y, const QColor& color) {
  p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, from_y), QPointF(8, to_y));
  // The barbs run back from the tip against the arrow's direction. For SaveGlyph (0.8 to 7.2,
  // pointing down) they start at 7.2 - 2.4 = 4.8.
  const double back = to_y > from_y ? -2.4 : 2.4;
  p.drawLine(QPointF(5.6, to_y + back), QPointF(8, to_y));
  p.drawLine(QPointF(10.4, to_y + back), QPointF(8, to_y));
}

// A plug on the left and a socket on the right; `joined` pushes them
// together.
QPixmap Plug(bool joined) {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  Prepare(p);
  // Apart, the pins end at 8.5 - 2.5 = 6 and the socket starts at 8.5 + 2.5 = 11, leaving 5 units
  // between them. Joined, both meet at 8.5.
  const double gap = joined ? 0 : 2.5;
  p.setPen(QPen(kDark, 0.8));
  p.setBrush(joined ? QColor(0x30, 0xa0, 0x30) : QColor(0xb0, 0xb0, 0xb0));
  p.drawRect(QRectF(2 - gap, 5, 4.5, 6));  // plug body
  p.setPen(QPen(kDark, 1.2));
  p.drawLine(QPointF(6.5 - gap, 6.8), QPointF(8.5 - gap, 6.8));  // pins
  p.drawLine(QPointF(6.5 - gap, 9.2), QPointF(8.5 - gap, 9.2));
  p.drawLine(QPointF(0, 8), QPointF(2 - gap, 8));  // cable
  p.setPen(QPen(kDark, 0.8));
  p.setBrush(joined ? QColor(0x30, 0xa0, 0x30) : QColor(0xb0, 0xb0, 0xb0));
  p.drawRect(QRectF(8.5 + gap, 4, 5, 8));  // socket
  p.setPen(QPen(kDark, 1.2));
  p.drawLine(QPointF(13.5 + gap, 8), QPointF(16, 8));
  return pixmap;
}

}  // namespace

QIcon ConnectGlyph() {
  QIcon icon;
  // Qt shows the Off pixmap while the checkable button is up and the On pixmap while it is down.
  icon.addPixmap(Plug(false), QIcon::Normal, QIcon::Off);
  icon.addPixmap(Plug(true), QIcon::Normal, QIcon::On);
  return icon;
}

QIcon SaveGlyph() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  Prepare(p);
  // The chip body spans 9.5 to 14.5 and its upper legs reach 8.3, so an arrow tip at 7.2 stops
  // just above them.
  Chip(p, 9.5);
  Arrow(p, 0.8, 7.2, QColor(0xc0, 0x20, 0x20));
  p.end();
  return QIcon(pixmap);
}

QIcon LoadGlyph() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  Prepare(p);
  Chip(p, 9.5);
  Arrow(p, 7.2, 0.8, QColor(0x20, 0x60, 0xc0));
  p.end();
  return QIcon(pixmap);
}

QIcon SetTimeGlyph() {
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  Prepare(p);
  p.setPen(QPen(kNavy, 1.0));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  // h takes 0, 3, 6 and 9, turned by 30 degrees each, giving four ticks at 0, 90, 180 and 270
  // degrees.
  for (int h = 0; h < 12; h += 3) {
    p.save();
    p.translate(8, 8);
    p.rotate(h * 30);
    p.drawLine(QPointF(0, -5.6), QPointF(0, -4.6));
    p.restore();
  }
  p.setPen(QPen(kNavy, 1.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8, 8), QPointF(8, 4));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
  p.end();
  return QIcon(pixmap);
}

}  // namespace tavlin::boizarvel_pictures
