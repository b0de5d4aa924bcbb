// A one-line label for file names and paths: a text longer than the label
// is shown cut in the middle ("…"), so names that differ only at their end
// ("…_prog" and "…_prog_set") stay apart, and the whole text is the label's
// tooltip. text() is always the whole text.
#pragma once

#include <QLabel>

namespace tavlin {

class ElidedLabel final : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  // Sets the whole text and the tooltip that goes with it.
  void SetFullText(const QString& text);
  // The text as painted.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateTip();
};

}  // namespace tavlin
