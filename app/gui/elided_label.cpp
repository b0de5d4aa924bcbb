/*
 * Paints the label's text cut in the middle to its content width and shows the whole text as a
 * tooltip only when it was cut.
 */
#include "app/gui/elided_label.h"

#include <QPainter>

namespace tavlin {

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle,
                                  contentsRect().width());
}

void ElidedLabel::SetFullText(const QString& text) {
  setText(text);
  UpdateTip();
}

void ElidedLabel::UpdateTip() {
  // An empty tip when nothing is cut; setToolTip runs only on a change.
  const QString tip = ShownText() == text() ? QString() : text();
  if (toolTip() != tip) setToolTip(tip);
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  UpdateTip();
}

// QLabel's own painting is skipped, so only the elided string is drawn.
void ElidedLabel::paintEvent(QPaintEvent*) {
  const QString shown = ShownText();
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.setFont(font());
  p.drawText(contentsRect(), static_cast<int>(alignment()), shown);
}

}  // namespace tavlin
