/*
 * Implements the two halves of the header's settings link. The shape paints a rounded frame in
 * colours set from outside and signals when the mouse leaves it. The label lying on it recolours
 * its text, signals enter and leave, and emits Clicked on a left-button release inside it. The
 * window switches the hover look from these signals.
 */
#include "app/gui/melvo_link.h"

#include <QMouseEvent>
#include <QPainter>

namespace tavlin {

MelvoShape::MelvoShape(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
}

void MelvoShape::SetColors(const QColor& fill, const QColor& frame) {
  fill_ = fill;
  frame_ = frame;
  update();
}

void MelvoShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(frame_, 1));
  p.setBrush(fill_);
  // A half-pixel inset keeps the 1 px pen inside the widget, so the frame is not clipped at its
  // edges.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void MelvoShape::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit MouseLeave();
}

MelvoLabel::MelvoLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  // The background is translucent, so the shape's fill beneath shows through the label.
  setAttribute(Qt::WA_TranslucentBackground);
}

void MelvoLabel::SetTextColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, color);
  // Disabled text is drawn darker, so a disabled link looks greyed out.
  pal.setColor(QPalette::Disabled, QPalette::WindowText, color.darker(180));
  setPalette(pal);
}

QColor MelvoLabel::TextColor() const {
  return palette().color(QPalette::Active, QPalette::WindowText);
}

void MelvoLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press that is dragged off the label and released outside does not count as a click.
  if (event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint()))
    emit Clicked();
}

void MelvoLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  emit MouseEnter();
}

void MelvoLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  emit MouseLeave();
}

}  // namespace tavlin
