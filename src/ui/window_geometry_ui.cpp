#include "ui/window_geometry_ui.h"
#include "common/text_helpers.h"
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

void KeepOuterSize(QWidget *window, int width96, int height96) {
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize client = QSize(ScaleToScreen(width96), ScaleToScreen(height96)) - frame;
  if (window->size() != client || window->minimumSize() != client || window->maximumSize() != client)
    window->setFixedSize(client);
}

void CentreOnScreen(QWidget *window) {
  QScreen *screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  window->move(area.x() + (area.width() - outer.width()) / 2,
               area.y() + (area.height() - outer.height()) / 2);
}

int TitleWidth(const QWidget *window) {
  // Title bars use a bold face of about the application font's size; icon and three
  // buttons take about 110 pixels beside it.
  QFont font = window->font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 110;
}
