#pragma once
// Outside programs that the wizard starts and watches. A program is started
// with an argument list, never through a shell, so that no path or other
// argument can change what runs. It gets no window of its own, reads nothing
// and its standard output is discarded, since nobody reads it; its standard
// error goes to the program's own, where a failing program's reason shows.
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

class TChildProcess {
public:
  TChildProcess();
  // A program still running is terminated.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts program with arguments in the current directory and environment;
  // false when it cannot be started. One program per object.
  bool Start(const QString& program, const QStringList& arguments);
  bool Running() const;
  // Waits until the program has ended or timeoutMs has passed (-1: no time-out);
  // true when it has ended.
  bool Wait(int timeoutMs);
  // Ends the program at once and waits until it is gone.
  void Terminate();
  // The exit code of a program that ended by itself; -1 otherwise.
  int ExitCode() const;
  qint64 ProcessId() const;

private:
  std::unique_ptr<QProcess> process_;
  qint64 pid_ = 0;
};

// The last-write time of a file as a DOS date-and-time stamp (local time,
// two-second resolution: year since 1980, month, day, hour, minute, seconds
// halved, in bit fields from the top), so that two times in the same two
// seconds compare equal. Times before 1980 count as its first moment. -1 when
// the file does not exist. The stamp is returned without sign, so that it
// keeps its order after 2043, where the stamp's top bit is set.
qint64 FileAge(const QString& path);
