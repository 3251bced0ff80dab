/*
 * Lets a test act on windows that block it and wait for things that happen later. WhenModal arms a
 * timer and returns at once; the test then opens the modal window, and the timer acts from inside
 * that window's event loop. WaitFor instead runs the event loop itself until a condition holds.
 */
#include "WizardSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include "Translations.h"
#include "components/ZQDBGrid.h"

namespace {
// The wizard's tests see Qt's dialogs as the program shows them.
class PolishQtTexts : public ::testing::Environment {
public:
  void SetUp() override { InstallPolishQtTexts(); }
};
// Initialised before main, so the environment is registered before the tests run; GoogleTest owns
// and deletes it.
const auto* const polishQtTexts = ::testing::AddGlobalTestEnvironment(new PolishQtTexts);
}  // namespace

QString SaveScreenshot(QWidget* window, const QString& name) { return SaveScreenshot(window, name, {}); }

// A popup is a window of its own and may reach beyond the window it belongs
// to: the picture takes in the whole of it.
QString SaveScreenshot(QWidget* window, const QString& name, const QList<QWidget*>& popups) {
  window->show();
  QApplication::processEvents();
  QRect area(QPoint(), window->size());
  // A window of 400 by 300 with a popup of 200 by 100 at (50, 280) gives an area of 400 by 380. A
  // popup starting at x = -10 moves the left edge there, and the window is then painted 10 to the
  // right.
  for (QWidget* popup : popups)
    if (popup->isVisible()) area |= QRect(window->mapFromGlobal(popup->mapToGlobal(QPoint())), popup->size());
  QPixmap picture(area.size());
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.drawPixmap(-area.topLeft(), window->grab());
    for (QWidget* popup : popups)
      if (popup->isVisible())
        painter.drawPixmap(window->mapFromGlobal(popup->mapToGlobal(QPoint())) - area.topLeft(), popup->grab());
  }
  const QString dir = QStringLiteral(LEDGER_SOURCE_DIR "/doc/screenshots");
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  EXPECT_TRUE(picture.save(path)) << path.toStdString();
  return path;
}

void WhenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  // A QPointer turns null when the earlier window is deleted, so a new window at the same address
  // is not mistaken for it.
  QPointer<QWidget> before = QApplication::activeModalWidget();
  auto timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [=]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != before.data() && modal->isVisible()) {
      // Stopped before the action, which may run the event loop itself and would otherwise be
      // started a second time.
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal window appeared";
    }
  });
  timer->start();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

bool ConverterRunsOn(const QString& exportPath) {
  QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    QFile cmdline(it.next() + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    // The arguments end in NUL bytes, so a program with one argument gives three parts, the last
    // one empty.
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    if (args.size() >= 2 && args[0].endsWith("/tkonwer") && args[1] == QFile::encodeName(exportPath)) return true;
  }
  return false;
}

int RowNamed(const TZQDBGrid* grid, const QString& name) {
  for (int r = 0; r < grid->RowCount(); ++r)
    if (grid->CellText(r, 0) == name) return r;
  return -1;
}
