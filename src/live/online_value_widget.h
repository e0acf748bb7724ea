#pragma once
// A value box of the online display: yellow text on a dark blue rounded rectangle. A click
// chooses the slot for the trend (or takes it out); chosen boxes have a light outline.
#include <QLabel>

class TValueBox : public QLabel {
  Q_OBJECT
public:
  TValueBox(const QString &name, QWidget *parent);
  void SetChosen(bool chosen);
  bool Chosen() const { return chosen_; }

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  bool chosen_ = false;
};
