#pragma once
// Window sizes given at 96 pixels per inch, kept as the outer size (frame included), and
// centring on the screen: what the fixed-size dialogs share.
class QWidget;

// Sets the window's client area so that its outer size is the scaled width x height. The
// frame is known only once the window system has decorated the window; until then the
// client area takes the whole size.
void KeepOuterSize(QWidget *window, int width96, int height96);
// Centres the window's outer frame on the available area of its screen.
void CentreOnScreen(QWidget *window);
// The least width at which the window's title bar shows its whole caption beside the
// window system's icon and buttons.
int TitleWidth(const QWidget *window);
