#pragma once
#include <QString>
#include <exception>

// The platform's exception class hierarchy: every error that the program's
// handlers catch and show derives from Exception and carries a message.
class Exception : public std::exception {
public:
  explicit Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}
  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

private:
  QString message_;
  QByteArray utf8_;
};

// Why a file operation failed, for a message to the user: the Polish words
// for the common causes (an errno value), the system's own text otherwise.
QString SystemErrorText(int error);

// A text that is not a number where a number is expected.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// An index outside a string or list.
class ERangeError : public Exception {
public:
  using Exception::Exception;
};

// Index error of a field list (a format letter beyond the row's last column).
class EListError : public Exception {
public:
  using Exception::Exception;
};
