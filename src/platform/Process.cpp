/*
 * Runs one outside program per object through QProcess, and packs a file's last-write time into a
 * DOS-style number. The process is stored only after a confirmed start, so the other methods take
 * a null process_ to mean that nothing was started.
 */
#include "platform/Process.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

TChildProcess::TChildProcess() = default;

TChildProcess::~TChildProcess() {
  if (Running()) Terminate();
}

bool TChildProcess::Start(const QString& program, const QStringList& arguments) {
  // The process is kept after it ends, so an object that has started one program refuses a second.
  if (process_) return false;
  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(arguments);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process->setStandardOutputFile(QProcess::nullDevice());
  process->start(QIODevice::ReadOnly);
  if (!process->waitForStarted(-1)) return false;
  pid_ = process->processId();
  process_ = std::move(process);
  return true;
}

bool TChildProcess::Running() const { return process_ && process_->state() != QProcess::NotRunning; }

bool TChildProcess::Wait(int timeoutMs) {
  if (!Running()) return true;
  // waitForFinished also answers false for a program that has just ended,
  // so the state decides.
  process_->waitForFinished(timeoutMs);
  return !Running();
}

void TChildProcess::Terminate() {
  if (!Running()) return;
  process_->kill();
  process_->waitForFinished(-1);
}

int TChildProcess::ExitCode() const {
  // A program killed by Terminate() did not exit normally and also gives -1.
  if (!process_ || Running() || process_->exitStatus() != QProcess::NormalExit) return -1;
  return process_->exitCode();
}

qint64 TChildProcess::ProcessId() const { return pid_; }

qint64 FileAge(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return -1;
  const QDateTime t = info.lastModified().toLocalTime();
  const QDate d = t.date();
  const QTime c = t.time();
  // Month 1 and day 1 of year 0, at midnight.
  if (d.year() < 1980) return qint64(1) << 21 | qint64(1) << 16;
  // The year field has seven bits, so years past 2107 are held at 127.
  const int year = qMin(d.year() - 1980, 127);
  return qint64(year) << 25 | qint64(d.month()) << 21 | qint64(d.day()) << 16 | qint64(c.hour()) << 11 |
         qint64(c.minute()) << 5 | qint64(c.second() / 2);
}
