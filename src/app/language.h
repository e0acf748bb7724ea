#pragma once
// The language module's entry for windows: called whenever a window is shown.
class QWidget;

// Loads the language settings on the first call, then translates the window (and, in
// collect mode, collects its texts).
void ApplyLanguage(QWidget *window);
