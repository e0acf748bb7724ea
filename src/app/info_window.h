#pragma once
// The info window: a help text shown next to the place where the user asked for it.
#include <QByteArray>
#include <QPoint>

// Below and to the left of a screen point (the info pictures of the windows).
void ShowInfoNear(QPoint point, const QByteArray &text);
// With its right edge at x and its top at y (the program information box).
void ShowInfoAt(int x, int y, const QByteArray &text);
