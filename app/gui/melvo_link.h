// The settings link of the header strip: a rounded frame (Shape_Melvo) with
// a label lying on it (Label_Melvo). Both report hover, the label clicks.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace tavlin {

class MelvoShape : public QWidget {
  Q_OBJECT

 public:
  explicit MelvoShape(QWidget* parent = nullptr);
  void SetColors(const QColor& fill, const QColor& frame);
  QColor Fill() const { return fill_; }
  QColor Frame() const { return frame_; }

 signals:
  void MouseLeave();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor fill_{Qt::black};
  QColor frame_{0xC0, 0xC0, 0xC0};
};

class MelvoLabel : public QLabel {
  Q_OBJECT

 public:
  explicit MelvoLabel(const QString& text, QWidget* parent = nullptr);
  void SetTextColor(const QColor& color);
  QColor TextColor() const;

 signals:
  void Clicked();
  void MouseEnter();
  void MouseLeave();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

}  // namespace tavlin
