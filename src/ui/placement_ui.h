#pragma once
// Window placement (position, size, state) per settings section.
#include <QString>

class QWidget;

void RestorePlacement(QWidget *window, const QString &section);
void StorePlacement(const QWidget *window, const QString &section);
