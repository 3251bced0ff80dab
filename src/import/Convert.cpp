#include "import/Convert.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Data.h"
#include "import/ImportHost.h"
#include "import/Ksiega.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/Win1250.h"

bool ContinueOnConversionError = false;
bool ContinueOnFileError = false;
int LumpSumRateIndex = 0;

namespace {

constexpr int kReadBufferSize = 3000;
constexpr int kLineRecordChars = 678;
constexpr int kAnswerNo = 7, kAnswerYesToAll = 10;

QString trimControls(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 32) ++b;
  while (e > b && s.at(e - 1).unicode() <= 32) --e;
  return s.mid(b, e - b);
}

// The characters pos .. pos + len - 1 of text (1-based) that exist.
QString existing(const QString& text, int pos, int len) {
  const qsizetype first = std::max<qsizetype>(pos, 1);
  const qsizetype last = std::min<qsizetype>(static_cast<qsizetype>(pos) + len - 1, text.size());
  return last < first ? QString() : text.mid(first - 1, last - first + 1);
}

// A decimal integer: optional sign and digits, nothing else.
bool parseInt(const QString& s, int& out) {
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) negative = s.at(i++) == QLatin1Char('-');
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s.at(i).unicode();
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = static_cast<int>(v);
  return true;
}

// The date parts are read with leading blanks allowed.
bool parseDatePart(const QString& s, int& out) {
  qsizetype i = 0;
  while (i < s.size() && s.at(i) == QLatin1Char(' ')) ++i;
  return parseInt(s.mid(i), out);
}

// The file's text lines: a line ends at CR LF, a lone CR or a lone LF; a last
// line without a break counts.
QStringList textLines(const QByteArray& bytes) {
  QStringList lines;
  const char* d = bytes.constData();
  const qsizetype n = bytes.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    if (d[i] != '\r' && d[i] != '\n') continue;
    lines << FromWin1250(d + start, i - start);
    if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << FromWin1250(d + start, n - start);
  return lines;
}

// The whole file, read without moving the handle's position.
QByteArray readWhole(int fd) {
  QByteArray all;
  char chunk[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Exception(QStringLiteral("Read error: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (got == 0) break;
    all.append(chunk, got);
    at += got;
  }
  return all;
}

int openForReading(const QString& name) {
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int readChecked(int fd, char* buffer, int count) {
  const int n = FileRead(fd, buffer, count);
  if (n < 0) throw Exception(QStringLiteral("Read error: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
  return n;
}

// Restores the decimal separator and closes the file however ConvertFile ends.
class FileLoopGuard {
public:
  FileLoopGuard() : separator_(DecimalSeparator()) {}
  ~FileLoopGuard() {
    if (fd >= 0) ::close(fd);
    SetDecimalSeparator(separator_);
  }
  FileLoopGuard(const FileLoopGuard&) = delete;
  FileLoopGuard& operator=(const FileLoopGuard&) = delete;
  int fd = -1;

private:
  QChar separator_;
};

bool skipped(const QString& code, const TAdvancedFlags& a) {
  struct Entry {
    const char* code;
    bool TAdvancedFlags::*flag;
  };
  static const Entry table[] = {
      {"kt", &TAdvancedFlags::FKT}, {"kx", &TAdvancedFlags::FKX}, {"vc", &TAdvancedFlags::FVC},
      {"dp", &TAdvancedFlags::FDP}, {"dr", &TAdvancedFlags::FDP}, {"pk", &TAdvancedFlags::FPK},
      {"ks", &TAdvancedFlags::FKS}, {"rv", &TAdvancedFlags::FRV}, {"ss", &TAdvancedFlags::FSS},
      {"sj", &TAdvancedFlags::FSJ}, {"sr", &TAdvancedFlags::FSR}, {"st", &TAdvancedFlags::FST},
      {"sn", &TAdvancedFlags::FSN}, {"ku", &TAdvancedFlags::FKU}, {"np", &TAdvancedFlags::FNP},
      {"nr", &TAdvancedFlags::FNP},
  };
  for (const Entry& e : table)
    if (code == QLatin1String(e.code)) return a.*e.flag;
  return false;
}

// A last line that the line mode passes over: empty, or the converter's end
// mark, the byte 0xFF alone.
bool isEndLine(const QString& line) { return line.isEmpty() || line == FromWin1250("\xFF", 1); }

}  // namespace

TConvert::TConvert() = default;

TConvert::~TConvert() {
  Links.clear();
  DeferredSQL.clear();
}

int TConvert::Finish() {
  for (const QString& sql : DeferredSQL) ExecSQL(&DataM->EditCommand, sql);
  DeferredSQL.clear();
  return 0;
}

bool TConvert::LineMode() const { return CurrentKsiega != nullptr && CurrentKsiega->FileFormat == 9; }

QString TConvert::FindLink(const QString& key) const {
  for (const auto& link : Links)
    if (link->FirmID == FirmID && link->Key == key) return link->NewKey;
  return QStringLiteral("-1");
}

QString TConvert::GetString(int pos, int len) const {
  QString text;
  text.reserve(std::max(len, 0));
  for (long long i = pos; i < static_cast<long long>(pos) + len; ++i) {
    if (i < 1 || i > Record.size())
      throw ERangeError(QStringLiteral("Range check error: position %1 outside a record of %2 characters")
                            .arg(i)
                            .arg(Record.size()));
    const QChar c = Record.at(i - 1);
    text += c == QLatin1Char('\'') ? QLatin1Char('`') : c;
  }
  text = trimControls(text);
  return text == QLatin1String("0") ? QString() : text;
}

QDate TConvert::GetDate(int pos) const {
  if (trimControls(existing(Record, pos, 4)).isEmpty()) return QDate(1899, 12, 31);
  int day = 0, month = 0, year = 0;
  if (parseDatePart(existing(Record, pos + 6, 2), day) && parseDatePart(existing(Record, pos + 4, 2), month) &&
      parseDatePart(existing(Record, pos, 4), year) && year >= 1 && QDate::isValid(year, month, day))
    return QDate(year, month, day);
  MessageBox(QStringLiteral("Nieprawidłowa data :'") + existing(Record, pos, 8) + QLatin1Char('\''),
             QStringLiteral("Uwaga !"), mb::OK);
  return QDate(1900, 1, 1);
}

int TConvert::GetInt(int pos, int len) const {
  int value = 0;
  return parseInt(trimControls(existing(Record, pos, len)), value) ? value : 0;
}

double TConvert::GetFloat(int pos, int len) const {
  QString text = existing(Record, pos, len);
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point >= 0) text[point] = DecimalSeparator();
  return StrToFloat(text);
}

int TConvert::ConvertFile(const QString& fileName) {
  TImportHost* host = ImportHost();
  if (!host) throw Exception(QStringLiteral("ConvertFile without an import host"));
  FileLoopGuard guard;
  int status = 1;

  QString name = fileName;
  if (!host->ImportMode()) name += QLatin1String(".rvd");

  const auto ask = [&](const QString& question, bool& continueFlag) {
    if (continueFlag) return;
    const int answer = host->AskContinue(question);
    if (answer == kAnswerNo) status = -1;
    else if (answer == kAnswerYesToAll) continueFlag = true;
  };

  host->AddReportLine(QStringLiteral("   Plik ") + name);
  if (host->ImportMode()) host->SetStatusText(name);
  host->ProcessMessages();

  guard.fd = openForReading(name);
  if (guard.fd < 0) {
    if (QFileInfo(name).isFile()) {
      host->AppendToLastReportLine(QStringLiteral(" - błąd otwarcia"));
      ask(QStringLiteral("Błąd otwarcia pliku ") + name, ContinueOnFileError);
    } else {
      host->AppendToLastReportLine(QStringLiteral(" - brak pliku"));
      ask(QStringLiteral("Brak pliku ") + name, ContinueOnFileError);
    }
    return status;
  }

  QStringList lines = textLines(readWhole(guard.fd));
  ReadHeader(guard.fd);

  std::vector<char> buffer(static_cast<size_t>(std::max(kReadBufferSize, RecordSize)));
  if (::lseek(guard.fd, 0, SEEK_SET) < 0)
    throw Exception(QStringLiteral("Seek error: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
  if (readChecked(guard.fd, buffer.data(), 2) == 0) {
    host->AppendToLastReportLine(QStringLiteral(" - pusty plik"));
    return status;
  }

  QString key = QStringLiteral("-1");
  QString newKey;
  qsizetype lineIndex = 1;
  for (;;) {
    const int n = RecordSize > 0 ? readChecked(guard.fd, buffer.data(), RecordSize) : 0;
    const bool whole = RecordSize > 0 && n == RecordSize;
    const bool lineMode = LineMode();
    if (!whole && lineIndex >= lines.size() - 1) {
      // Short reads come before the lines run out in line mode: its last line
      // is a record unless it is the end mark.
      const bool lastLineRecord = lineMode && lineIndex == lines.size() - 1 && !isEndLine(lines.last());
      if (!lastLineRecord) break;
    }
    if (lineMode && lineIndex >= lines.size()) break;

    if (host->AbortRequested()) {
      host->AppendToLastReportLine(QStringLiteral(" - przerwano"));
      status = -1;
      break;
    }

    if (skipped(TableCode, host->Advanced())) {
      host->StepRecordProgress(n);
      ++lineIndex;
      continue;
    }

    bool stop = false;
    try {
      if (lineMode)
        Record = lines.at(lineIndex).leftJustified(kLineRecordChars, QLatin1Char(' '));
      else
        Record = FromWin1250(buffer.data(), n);
      ++lineIndex;
      host->ProcessMessages();

      const int rc = ConvertRecord(key, newKey);
      if (rc == -1) {
        if (host->AbortRequested()) {
          status = -1;
          stop = true;
        } else {
          host->AppendToLastReportLine(QStringLiteral(" - błąd konwersji"));
          ask(QStringLiteral("Błąd konwersji pliku ") + name, ContinueOnConversionError);
          stop = status == -1;
        }
      } else if (rc == -2) {
        status = -1;
        stop = true;
      }
    } catch (const std::exception& error) {
      const auto* own = dynamic_cast<const Exception*>(&error);
      const QString message = own ? own->Message() : QString::fromUtf8(error.what());
      host->SetLastErrorDetail(message);
      host->AppendToLastReportLine(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu ") + key +
                                   QStringLiteral("): ") + message);
      host->AddReportLine(QString());
      ask(QStringLiteral("Krytyczny błąd konwersji pliku ") + name, ContinueOnConversionError);
      stop = status == -1;
    }
    if (stop) break;

    if (key != QLatin1String("-1")) Links.push_back(std::make_unique<TLink>(FirmID, key, newKey));
    host->StepRecordProgress(n);
  }

  if (status == 1) Finish();
  if (status == 1 && key != QLatin1String("-1")) host->AppendToLastReportLine(QStringLiteral(" - ok"));
  return status;
}

int FileRead(int fileHandle, char* buffer, int count) {
  int total = 0;
  while (total < count) {
    const ssize_t got = ::read(fileHandle, buffer + total, static_cast<size_t>(count - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return total > 0 ? total : -1;
    if (got == 0) break;
    total += static_cast<int>(got);
  }
  return total;
}
