#pragma once
// Pictures of the program for the documentation and for anyone changing a window: the main
// window with the terminal at work, or one registered window after it has read from the
// instrument. The program ends once the picture is saved (exit code 0) or could not be.
#include <QString>
#include <QStringList>

class TFormMain;

// The main window with the terminal at work.
void ScheduleScreenshot(TFormMain &main, const QString &fileName);
// The registered window `name` (its class name, with or without the leading "T", in any
// letter case). False when no window has that name.
bool ScheduleWindowScreenshot(TFormMain &main, const QString &name, const QString &fileName);
// The names --window takes, in a fixed order.
QStringList ScreenshotWindowNames();
