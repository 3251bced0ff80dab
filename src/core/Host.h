#pragma once
#include <QString>

// What the data module and the error reporter need of the program's window:
// the wizard implements it, tests implement it with a scripted fake.
class TCoreHost {
public:
  virtual ~TCoreHost() = default;
  // "Konwerter ZQ-Rovel": the application name of every connection string.
  virtual QString ProgramName() const = 0;
  // The wizard's server field, which a confirmed login dialog overwrites.
  virtual void SetServerText(const QString& server) = 0;
  // The login dialog: true when the user confirmed; the texts are then his.
  virtual bool ExecuteLogin(QString& server, QString& user, QString& password) = 0;
  // Detail of the last error; the question dialog shows it and clears it.
  virtual QString LastErrorDetail() const = 0;
  virtual void SetLastErrorDetail(const QString& detail) = 0;
  // Appends the text to the last line of the report pane.
  virtual void AppendToLastReportLine(const QString& text) = 0;
};

TCoreHost* CoreHost();
void SetCoreHost(TCoreHost* host);

// The error reporter of every converter and of the insert operations: the
// message becomes the error detail and is appended to the last report line,
// followed by a line feed.
void ReportError(const QString& message);
