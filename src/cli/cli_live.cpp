// vantorctl screen FILE.png: the instrument's display as a picture, one pixel per dot.
// vantorctl online [--lines N] [--csv FILE]: the online values as name=value pairs.
#include "cli/cli.h"
#include "common/messages.h"
#include "common/program_error.h"
#include "live/screen_dump.h"
#include <QImage>
#include <QSaveFile>

namespace {
// The display, one pixel per dot: dark dots black, light dots white.
QImage ScreenPicture(const TScreenDump &dump) {
  QImage image(Screen::kWidth, Screen::kHeight, QImage::Format_Mono);
  image.setColor(0, qRgb(255, 255, 255));
  image.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < Screen::kHeight; ++y)
    for (int x = 0; x < Screen::kWidth; ++x) image.setPixel(x, y, dump.Dark(x, y) ? 1 : 0);
  return image;
}

int ScreenCommand(TCliContext &c) {
  if (c.Args.size() != 1) return CliFail("usage: vantorctl screen FILE.png");
  const QString path = c.Args[0];
  if (!CliOpenPort(c.Glb)) return 1;
  TScreenDump dump;
  c.Glb.ErrorText.clear();
  if (ReadScreen(c.Glb, false, dump) != TTransferOutcome::Done)
    return CliFail(c.Glb.ErrorText.isEmpty() ? StrError(18) : c.Glb.ErrorText);
  // Only a complete picture is written, and an earlier file stays until it is replaced.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !ScreenPicture(dump).save(&file, "PNG") || !file.commit())
    return CliFail(StrError(16) + ": " + path.toLocal8Bit());
  return 0;
}

TCliRegistration screenCommand({"screen", "FILE.png  saves the instrument's display (240 x 64) as a picture",
                                ScreenCommand});
} // namespace
