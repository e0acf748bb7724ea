#include "app/info_window.h"
#include "common/user_dialogs.h"

// Placeholder until the info window exists: the text goes to the plain information box.
void ShowInfoNear(QPoint, const QByteArray &text) { ShowInfo(text); }
void ShowInfoAt(int, int, const QByteArray &text) { ShowInfo(text); }
