/*
 * Saves and restores a window's geometry as a byte array under "<section>/Placement" in the
 * settings store. An empty section turns off both, and a missing entry leaves the window where it
 * is.
 */
#include "ui/placement_ui.h"
#include "link/settings.h"
#include <QSettings>
#include <QWidget>

void RestorePlacement(QWidget *window, const QString &section) {
  if (section.isEmpty()) return;
  auto store = OpenSettingsStore();
  const QByteArray geometry = store->value(section + "/Placement").toByteArray();
  if (!geometry.isEmpty()) window->restoreGeometry(geometry);
}

void StorePlacement(const QWidget *window, const QString &section) {
  if (section.isEmpty()) return;
  auto store = OpenSettingsStore();
  store->setValue(section + "/Placement", window->saveGeometry());
}
