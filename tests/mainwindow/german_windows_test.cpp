// Every window in German against the simulated instrument: the shipped German file reaches
// every window, and no button's caption is wider than the button that shows it.
#include "app/language.h"
#include "app/main_window.h"
#include "ui/window_registry.h"
#include "link/settings.h"
#include "link_fixture.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {
// The room a button's caption and icon have inside its frame, and what they need.
struct TFit {
  int needed = 0;
  int room = 0;
};

TFit ButtonFit(QAbstractButton *button) {
  const QFontMetrics metrics(button->font());
  int text = 0;
  // "&&" shows one ampersand, a single "&" marks the shortcut and takes no room.
  QString caption = button->text();
  caption.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), "&");
  for (const QString &line : caption.split('\n')) text = std::max(text, metrics.horizontalAdvance(line));
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
  int needed = text + (icon ? icon + 4 : 0);
  int room = button->width();
  if (auto *tool = qobject_cast<QToolButton *>(button)) {
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) needed = 0;
    if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) needed = std::max(text, icon);
    if (tool->popupMode() == QToolButton::MenuButtonPopup)
      room -= tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool);
    room -= 2 * tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
  } else if (auto *push = qobject_cast<QPushButton *>(button)) {
    QStyleOptionButton option;
    option.initFrom(push);
    option.rect = push->rect();
    room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
  }
  return {needed, room};
}

// The visible buttons of a window whose caption does not fit, with their captions.
QStringList ClippedButtons(QWidget *window) {
  QStringList clipped;
  for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
    if (!button->isVisibleTo(window) || button->text().isEmpty() || button->inherits("QCheckBox") ||
        button->inherits("QRadioButton"))
      continue;
    const TFit fit = ButtonFit(button);
    if (fit.needed > fit.room)
      clipped << QString("%1 \"%2\" needs %3, has %4")
                     .arg(button->objectName(), button->text().replace('\n', ' '))
                     .arg(fit.needed)
                     .arg(fit.room);
  }
  return clipped;
}

class GermanWindows : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    ResetLanguageModule();
    SetLanguageParameters({"-L" + QString(VT_PROGRAM_DIR) + "/GERMAN_ZeduduZe.LNG"});
    glb->Settings.ProgramFolder = QString(VT_PROGRAM_DIR) + "/";
    main = std::make_unique<TFormMain>(*glb);
    main->resize(1280, 800);
    main->show();
    // A window that asks in a modal window of its own is answered by closing that window.
    closeModal.setInterval(10);
    QObject::connect(&closeModal, &QTimer::timeout, [] {
      if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
    });
    closeModal.start();
  }
  void TearDown() override {
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetLanguageModule();
    LinkFixture::TearDown();
  }
  // The link idle and the event loop settled: a window's opening read is over.
  void Settle() {
    WaitFor([this] { return !glb->Busy; }, 2000);
    for (int i = 0; i < 5; ++i) glb->WaitPass();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::unique_ptr<TFormMain> main;
  QTimer closeModal;
};
} // namespace

TEST_F(GermanWindows, EveryButtonCaptionFitsItsButton) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  EXPECT_EQ(ClippedButtons(main.get()).join("; ").toStdString(), "");
  int opened = 0;
  for (const TWindowEntry &entry : WindowRegistry()) {
    if (!entry.Open) continue;
    entry.Open();
    Settle();
    for (QMdiSubWindow *sub : main->Mdi()->subWindowList()) {
      if (!sub->isVisible()) continue;
      ++opened;
      EXPECT_EQ(ClippedButtons(sub).join("; ").toStdString(), "") << entry.ClassName.toStdString();
      sub->close();
    }
    Settle();
  }
  EXPECT_GE(opened, 10);
}
