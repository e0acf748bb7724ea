#pragma once
// A value box of the online display: yellow text on a dark blue rounded rectangle. A click
// chooses the slot for the trend (or takes it out) and selects the box. A box in the trend
// carries a stripe in its line's colour at the left; the selected box a bright frame.
#include <QColor>
#include <QLabel>

class TValueBox : public QLabel {
  Q_OBJECT
public:
  TValueBox(const QString &name, QWidget *parent);
  // The trend colour of the box's line (an invalid colour: not in the trend).
  void SetMark(const QColor &colour);
  QColor Mark() const { return mark_; }
  bool Chosen() const { return mark_.isValid(); }
  void SetSelected(bool selected);
  bool Selected() const { return selected_; }
  // Smaller text and height, so the boxes and the trend fit the window together.
  void SetCompact(bool compact);

  static constexpr int kMarkWidth = 6;
  static QColor SelectionColour() { return QColor(255, 140, 0); }

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  QColor mark_;
  bool selected_ = false;
};
