#pragma once
// Produces a language file from the program itself: every window is created once in
// collect mode (switch -CL), so its texts land in the language data, which is then saved.
#include <QString>

class TFormMain;

// Collects the texts of every window and saves them to the file; false when it cannot be
// written. Needs collect mode.
bool CollectAllWindowTexts(TFormMain &main, const QString &fileName);
