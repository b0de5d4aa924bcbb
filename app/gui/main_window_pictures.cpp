/*
 * Draws every picture of the main window in code with QPainter instead of loading image files.
 * Private helpers each paint one pixmap on a transparent canvas from Blank, most of them on a
 * 16-unit grid scaled to the size asked for. The public functions wrap these pixmaps in QIcons:
 * the transfer buttons get a lit variant, and the list pictures get both 16 and 32 px sizes.
 * Numbers that pick a picture are mapped to drawings by branches, and numbers outside the known
 * range give a null icon.
 */
#include "app/gui/main_window_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace tavlin::pictures {
namespace {

// Every picture starts on a fully transparent canvas, so only the painted shapes cover whatever
// lies behind the widget.
QPixmap Blank(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A folder in a `size` px square; `up` adds an arrow pointing up.
QPixmap Folder(int size, bool up) {
  QPixmap pixmap = Blank(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The coordinates below are on a 16 x 16 grid. Scaling by size/16 fits that grid to any square:
  // size 32 gives a scale of 2.0, so the body corner (15, 14) lands at (30, 28).
  p.scale(size / 16.0, size / 16.0);
  p.setPen(QPen(QColor(0x9a, 0x74, 0x1c), 0.8));
  p.setBrush(QColor(0xf2, 0xc9, 0x4c));
  QPainterPath tab;
  // The outline starts at the tab's top left, runs down the tab's slanted edge, goes around the
  // body and closes back at the start.
  tab.moveTo(1, 4);
  tab.lineTo(6, 4);
  tab.lineTo(7.5, 5.5);
  tab.lineTo(15, 5.5);
  tab.lineTo(15, 14);
  tab.lineTo(1, 14);
  tab.closeSubpath();
  p.drawPath(tab);
  // The arrow is three strokes meeting at (8, 7.5), one shaft and two heads, drawn over the filled
  // folder.
  if (up) {
    p.setPen(QPen(QColor(0x1c, 0x4e, 0x9a), 1.6));
    p.drawLine(QPointF(8, 12.5), QPointF(8, 7.5));
    p.drawLine(QPointF(5.8, 9.7), QPointF(8, 7.5));
    p.drawLine(QPointF(10.2, 9.7), QPointF(8, 7.5));
  }
  return pixmap;
}

// A sheet with a chip on it: a firmware file.
QPixmap FirmwareFile(int size) {
  QPixmap pixmap = Blank(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The same 16-unit grid is used as in Folder, scaled to `size`.
  p.scale(size / 16.0, size / 16.0);
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 0.8));
  p.setBrush(Qt::white);
  QPainterPath sheet;
  sheet.moveTo(3, 1);
  sheet.lineTo(10, 1);
  sheet.lineTo(13, 4);
  sheet.lineTo(13, 15);
  sheet.lineTo(3, 15);
  sheet.closeSubpath();
  p.drawPath(sheet);
  // The chip body is drawn without an outline. The loop then adds short pins on both sides,
  // starting at y = 7.3 and stepping 1.4 units while y stays below 11.5.
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(5.5, 6.5, 5, 5));
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.7));
  for (double y = 7.3; y < 11.5; y += 1.4) {
    p.drawLine(QPointF(4.5, y), QPointF(5.5, y));
    p.drawLine(QPointF(10.5, y), QPointF(11.5, y));
  }
  // A gold stripe across the middle of the chip.
  p.setPen(QPen(QColor(0xd0, 0xa0, 0x00), 0.8));
  p.drawLine(QPointF(6.5, 9), QPointF(9.5, 9));
  return pixmap;
}

// A drive body with a mark per kind.
QPixmap Drive(int kind) {
  // Always 16 px and never scaled, so the coordinates here are pixels.
  QPixmap pixmap = Blank(16, 16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.8));
  switch (kind) {
    case 1:  // CD-ROM: a disc
      p.setBrush(QColor(0xd8, 0xd8, 0xe8));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
    case 2:  // removable: a stick
      p.setBrush(QColor(0x3a, 0x6e, 0xc8));
      p.drawRoundedRect(QRectF(4, 5, 8, 10), 1.5, 1.5);
      p.setBrush(QColor(0xc0, 0xc0, 0xc0));
      p.drawRect(QRectF(5.5, 1.5, 5, 3.5));
      break;
    case 3:  // network: a drive on a cable
      p.setBrush(QColor(0xc8, 0xc8, 0xc8));
      p.drawRoundedRect(QRectF(1.5, 2.5, 13, 7), 1.5, 1.5);
      p.drawLine(QPointF(8, 9.5), QPointF(8, 13));
      p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
      break;
    // Kind 0 and any kind other than 1 to 3 draw the fixed disk.
    default:  // fixed disk
      p.setBrush(QColor(0xc8, 0xc8, 0xc8));
      p.drawRoundedRect(QRectF(1.5, 5, 13, 7), 1.5, 1.5);
      p.setBrush(QColor(0x30, 0xb0, 0x30));
      // The LED has no outline, so it stays a small solid dot.
      p.setPen(Qt::NoPen);
      p.drawEllipse(QRectF(11, 9.5, 2, 1.5));
      break;
  }
  return pixmap;
}

// A 48 px transfer glyph: the unit (a block) and an arrow into it (upload)
// or out of it (read-out); `lit` is the look of the pressed button.
QPixmap TransferGlyph(bool upload, bool lit) {
  // The block sits at y 28 to 44 of the 48 px square. `lit` changes only the accent colour, which
  // is shared by the pins and the arrow.
  QPixmap pixmap = Blank(48, 48);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent =
      lit ? QColor(0xff, 0xd0, 0x20) : QColor(0xe0, 0xe0, 0xe0);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawRoundedRect(QRectF(6, 28, 36, 16), 3, 3);
  p.setPen(QPen(accent, 1.2));
  // Five ticks across the block, at x = 12, 18, 24, 30 and 36.
  for (int x = 12; x <= 36; x += 6) p.drawLine(x, 33, x, 39);
  p.setPen(Qt::NoPen);
  p.setBrush(accent);
  QPolygonF arrow;
  // The upload arrow points down, with its tip at (24, 26) just above the block's top at y = 28.
  // The read-out arrow points up, with its tip at (24, 2) and its base at y = 25, against the
  // block.
  if (upload) {
    arrow << QPointF(18, 4) << QPointF(30, 4) << QPointF(30, 14)
          << QPointF(37, 14) << QPointF(24, 26) << QPointF(11, 14)
          << QPointF(18, 14);
  } else {
    arrow << QPointF(24, 2) << QPointF(37, 14) << QPointF(30, 14)
          << QPointF(30, 25) << QPointF(18, 25) << QPointF(18, 14)
          << QPointF(11, 14);
  }
  p.drawPolygon(arrow);
  return pixmap;
}

// Normal/Off is the only unlit pair. A checked button (On) and a button under the mouse (Active)
// both show the lit glyph.
QIcon TransferIcon(bool upload) {
  QIcon icon;
  icon.addPixmap(TransferGlyph(upload, false), QIcon::Normal, QIcon::Off);
  icon.addPixmap(TransferGlyph(upload, true), QIcon::Normal, QIcon::On);
  icon.addPixmap(TransferGlyph(upload, true), QIcon::Active, QIcon::Off);
  icon.addPixmap(TransferGlyph(upload, true), QIcon::Active, QIcon::On);
  return icon;
}

// 20 px view glyphs: a few blocks and lines in dark grey.
QIcon ViewGlyph(int style) {
  // No antialiasing is set, and every shape is a whole-pixel rectangle.
  QPixmap pixmap = Blank(20, 20);
  QPainter p(&pixmap);
  const QColor ink(0x30, 0x30, 0x30);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // Style 0 is a 2 x 2 grid of 7 px squares. Style 2 is three rows (y = 3, 8, 13), each a small
  // square and a thin line. Any other value, such as the 3 passed by ReportViewGlyph, gives a
  // header bar over three rows of two bars each.
  if (style == 0) {
    for (int y : {2, 11})
      for (int x : {2, 11}) p.drawRect(x, y, 7, 7);
  } else if (style == 2) {
    for (int y = 3; y < 18; y += 5) {
      p.drawRect(2, y, 3, 3);
      p.drawRect(7, y + 1, 11, 1);
    }
  } else {
    p.drawRect(2, 2, 16, 3);
    for (int y = 8; y < 18; y += 4) {
      p.drawRect(2, y, 6, 2);
      p.drawRect(10, y, 8, 2);
    }
  }
  return QIcon(pixmap);
}

}  // namespace

// Unlike the other pictures, this one is opaque. It is painted on black at the header's full 80 x
// 116 size, so it fills Image1 exactly.
QPixmap HeaderPicture() {
  QPixmap pixmap(80, 116);
  pixmap.fill(Qt::black);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor yellow(0xf0, 0xb8, 0x10);
  p.setPen(QPen(yellow, 2));
  // Tower, jib with its lattice, counter-jib, hook line and load.
  p.drawLine(24, 104, 24, 24);
  p.drawLine(30, 104, 30, 24);
  // Zigzag lattice between the two tower legs: each stroke joins the left leg to the right leg 10
  // px higher, from y = 104 up to the jib at y = 24.
  for (int y = 104; y > 28; y -= 10) p.drawLine(24, y, 30, y - 10);
  p.drawLine(8, 24, 74, 24);
  p.drawLine(14, 18, 74, 24);
  for (int x = 34; x < 74; x += 8) p.drawLine(x, 24, x + 4, 20);
  p.drawLine(27, 24, 27, 10);
  p.drawLine(27, 10, 8, 24);
  p.drawLine(27, 10, 74, 24);
  // The counterweight box on the short arm is filled grey and keeps the yellow outline.
  p.setBrush(QColor(0x80, 0x80, 0x80));
  p.drawRect(8, 25, 10, 6);
  p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1));
  // The thin hook line hangs from the jib at x = 62 down to the blue load.
  p.drawLine(62, 24, 62, 66);
  p.setBrush(QColor(0x3a, 0x6e, 0xc8));
  p.drawRect(55, 66, 14, 10);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
  p.drawLine(10, 106, 44, 106);
  return pixmap;
}

QIcon UploadGlyph() { return TransferIcon(true); }
QIcon ReadGlyph() { return TransferIcon(false); }
QIcon IconViewGlyph() { return ViewGlyph(0); }
QIcon ListViewGlyph() { return ViewGlyph(2); }
QIcon ReportViewGlyph() { return ViewGlyph(3); }

// One icon holds both sizes, so a view that asks for 16 or 32 px gets a drawn pixmap rather than a
// scaled one.
QIcon ListPicture(int picture) {
  QIcon icon;
  for (int size : {16, 32}) {
    switch (picture) {
      case 0:
        icon.addPixmap(Folder(size, true));
        break;
      case 1:
        icon.addPixmap(Folder(size, false));
        break;
      case 2:
        icon.addPixmap(FirmwareFile(size));
        break;
      // An unknown number returns a null icon on the first pass through the loop, before any
      // pixmap has been added.
      default:
        return QIcon();
    }
  }
  return icon;
}

// Picture 4 is tested first because it lies outside the 0 to 3 drive range. That folder is a
// single 16 px pixmap.
QIcon DrivePicture(int picture) {
  if (picture == 4) return QIcon(Folder(16, false));
  if (picture < 0 || picture > 3) return QIcon();
  return QIcon(Drive(picture));
}

}  // namespace tavlin::pictures
