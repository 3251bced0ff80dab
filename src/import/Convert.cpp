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
#include "platform/ado/Ado.h"

#include <climits>
#include <limits>

bool ContinueOnConversionError = false;
bool ContinueOnFileError = false;
int LumpSumRateIndex = 0;

namespace {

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

// Only a regular file is an entry file: a FIFO would wait for a writer and a
// device such as /dev/zero would never end.
int openForReading(const QString& name) {
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

qsizetype breakBytes(const char* bytes, qsizetype n) {
  if (n >= 2 && bytes[n - 2] == '\r' && bytes[n - 1] == '\n') return 2;
  return n >= 1 && (bytes[n - 1] == '\n' || bytes[n - 1] == '\r') ? 1 : 0;
}

// A forward reader over the open file with a fixed buffer, so that memory
// stays the same whatever the file's size.
class RecordStream {
public:
  explicit RecordStream(int fd) : fd_(fd) {}

  // Makes at least count bytes available unless the file ends first; the
  // number available.
  qsizetype Fill(qsizetype count) {
    if (start_ > 0 && start_ + count > buffer_.size()) {
      buffer_.remove(0, start_);
      start_ = 0;
    }
    while (!eof_ && Available() < count) {
      char chunk[kChunk];
      const int n = FileRead(fd_, chunk, kChunk);
      if (n < 0) throw Exception(QStringLiteral("Błąd odczytu pliku: %1").arg(SystemErrorText(errno)));
      if (n == 0) eof_ = true;
      buffer_.append(chunk, n);
    }
    return Available();
  }
  qsizetype Available() const { return buffer_.size() - start_; }
  const char* Data() const { return buffer_.constData() + start_; }
  void Consume(qsizetype count) { start_ += std::min(count, Available()); }
  bool AtEnd() { return Fill(1) == 0; }

  // The length of the bytes up to and including the next line break (CR LF,
  // a lone LF or a lone CR), at most limit; -1 when the file ends first.
  // Bytes beyond the limit are not kept: the caller gets limit and skips on
  // with SkipLine.
  qsizetype LineLength(qsizetype limit) {
    for (qsizetype i = 0;; ++i) {
      if (i >= limit) return limit;
      if (Fill(i + 2) <= i) return -1;
      const char c = Data()[i];
      if (c == '\n') return i + 1;
      if (c == '\r') return Available() > i + 1 && Data()[i + 1] == '\n' ? i + 2 : i + 1;
    }
  }
  // Consumes through the next line break or to the end; the bytes consumed,
  // and in breakLength the line break's.
  qint64 SkipLine(qsizetype& breakLength) {
    qint64 skipped = 0;
    for (;;) {
      const qsizetype n = LineLength(kChunk);
      breakLength = n < 0 ? 0 : breakBytes(Data(), n);
      const qsizetype take = n < 0 ? Available() : n;
      Consume(take);
      skipped += take;
      if (n < 0 || breakLength > 0) return skipped;
    }
  }

private:
  static constexpr int kChunk = 65536;
  int fd_;
  QByteArray buffer_;
  qsizetype start_ = 0;
  bool eof_ = false;
};

// A record's text: Windows-1250, a NUL read as the blank the fixed-width
// writers pad with, so that no byte can cut a statement short.
QString RecordText(const char* bytes, qsizetype n) {
  QString text = FromWin1250(bytes, n);
  text.replace(QChar(u'\0'), QLatin1Char(' '));
  return text;
}

// What may follow the last record without being one: line breaks, blanks,
// NUL padding, the DOS end-of-file byte and the converter's end mark 0xFF.
bool OnlyEndBytes(const char* bytes, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c != '\r' && c != '\n' && c != ' ' && c != 0 && c != 0x1A && c != 0xFF) return false;
  }
  return true;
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
bool isEndLine(const char* bytes, qsizetype n) { return n == 0 || (n == 1 && bytes[0] == '\xFF'); }

// A record of the record size whose line break stands where the record size
// puts it, and nowhere before.
bool wholeRecord(const char* bytes, qsizetype size) {
  if (size < 2 || bytes[size - 2] != '\r' || bytes[size - 1] != '\n') return false;
  for (qsizetype i = 0; i + 1 < size - 2; ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') return false;
  return true;
}

// Longer lines are not records of any layout; they are failed, not kept.
constexpr qsizetype kLongestLine = 1 << 20;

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
  const QString found = Links.Find(FirmID, key);
  return found.isNull() ? QStringLiteral("-1") : found;
}

namespace {

// The number whose decimal text this is exactly, as QString::number writes it.
bool canonicalNumber(const QString& text, qint32& out) {
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (!ok || v == std::numeric_limits<qint32>::min() || QString::number(v) != text) return false;
  out = v;
  return true;
}

}  // namespace

void TLinkList::Add(int firmId, const QString& key, const QString& newKey) {
  Entry e{firmId, 0, 0, kNumbers};
  if (!canonicalNumber(key, e.key) || !canonicalNumber(newKey, e.newKey)) {
    e.texts = static_cast<quint32>(texts_.size());
    texts_.emplace_back(key, newKey);
  }
  entries_.push_back(e);
}

void TLinkList::clear() {
  entries_.clear();
  texts_.clear();
}

TLinkList::Ref TLinkList::operator[](size_t i) const {
  const Entry& e = entries_.at(i);
  if (e.texts != kNumbers) return Ref(TLink(e.firmId, texts_[e.texts].first, texts_[e.texts].second));
  return Ref(TLink(e.firmId, QString::number(e.key), QString::number(e.newKey)));
}

QString TLinkList::Find(int firmId, const QString& key) const {
  qint32 number = 0;
  const bool numeric = canonicalNumber(key, number);
  for (const Entry& e : entries_) {
    if (e.firmId != firmId) continue;
    if (e.texts != kNumbers) {
      if (texts_[e.texts].first == key) return texts_[e.texts].second;
    } else if (numeric && e.key == number) {
      return QString::number(e.newKey);
    }
  }
  return QString();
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
    const QFileInfo info(name);
    if (info.exists() && !info.isDir()) {
      host->AppendToLastReportLine(QStringLiteral(" - błąd otwarcia"));
      ask(QStringLiteral("Błąd otwarcia pliku ") + name, ContinueOnFileError);
    } else {
      host->AppendToLastReportLine(QStringLiteral(" - brak pliku"));
      ask(QStringLiteral("Brak pliku ") + name, ContinueOnFileError);
    }
    return status;
  }

  ReadHeader(guard.fd);
  if (::lseek(guard.fd, 0, SEEK_SET) < 0)
    throw Exception(QStringLiteral("Błąd odczytu pliku: %1").arg(SystemErrorText(errno)));
  RecordStream in(guard.fd);
  if (in.Fill(2) == 0) {
    host->AppendToLastReportLine(QStringLiteral(" - pusty plik"));
    return status;
  }
  in.Consume(2);

  QString key = QStringLiteral("-1");
  QString newKey;
  for (;;) {
    const bool lineMode = LineMode();
    // The next record: its bytes, its line break included, and whether it is
    // one (a record of the wrong length, or a last record cut short, is
    // reported instead of being read as shifted fields).
    qsizetype length = 0;
    qint64 consumed = 0;
    QString malformed;
    bool cutShort = false;
    if (lineMode) {
      length = in.LineLength(kLongestLine);
      if (length < 0) length = in.Available();
      if (length == 0) break;
      if (length == kLongestLine && breakBytes(in.Data(), length) == 0) {
        malformed = QStringLiteral("wrong");
      } else {
        const qsizetype content = length - breakBytes(in.Data(), length);
        const bool last = in.Fill(length + 1) == length;
        if (last && isEndLine(in.Data(), content)) {
          host->StepRecordProgress(static_cast<int>(length));
          break;
        }
      }
    } else {
      const qsizetype got = in.Fill(std::max(RecordSize, 0));
      if (got == 0) break;
      if (got < RecordSize && OnlyEndBytes(in.Data(), got)) {
        host->StepRecordProgress(static_cast<int>(got));
        break;
      }
      if (RecordSize >= 2 && got >= RecordSize && wholeRecord(in.Data(), RecordSize)) {
        length = RecordSize;
      } else {
        length = in.LineLength(std::max<qsizetype>(RecordSize, 2) * 4 + 2);
        if (length < 0) {
          length = in.Available();
          cutShort = true;
        }
        // All of a record but its closing line break, at the very end.
        if (cutShort && length == RecordSize - 2 && RecordSize >= 2 && !OnlyEndBytes(in.Data(), length)) {
          cutShort = false;
        } else {
          malformed = QStringLiteral("wrong");
        }
      }
    }

    if (host->AbortRequested()) {
      host->AppendToLastReportLine(QStringLiteral(" - przerwano"));
      status = -1;
      break;
    }

    if (!malformed.isEmpty()) {
      // Only the key is read; the rest of an over-long record is passed over.
      Record = RecordText(in.Data(), std::min<qsizetype>(length, 8));
      const qsizetype brk = breakBytes(in.Data(), length);
      in.Consume(length);
      consumed = length;
      qint64 chars = length - brk;
      if (brk == 0 && !cutShort) {
        // No line break within reach: the record runs on to the next one.
        qsizetype restBreak = 0;
        const qint64 rest = in.SkipLine(restBreak);
        consumed += rest;
        chars += rest - restBreak;
      }
      key = QString::number(GetInt(1, 8));
      const QString expected = QString::number(lineMode ? kLongestLine : std::max(RecordSize - 2, 0));
      malformed = cutShort ? QStringLiteral("     Błąd: rekord ") + key + QStringLiteral(" na końcu pliku jest niepełny (") +
                                 QString::number(chars) + QStringLiteral(" znaków zamiast ") + expected +
                                 QStringLiteral(")")
                           : QStringLiteral("     Błąd: rekord ") + key + QStringLiteral(" ma ") + QString::number(chars) +
                                 QStringLiteral(" znaków zamiast ") + expected;
    } else if (skipped(TableCode, host->Advanced())) {
      in.Consume(length);
      host->StepRecordProgress(static_cast<int>(length));
      continue;
    } else if (lineMode) {
      Record = RecordText(in.Data(), length - breakBytes(in.Data(), length))
                   .leftJustified(kLineRecordChars, QLatin1Char(' '));
      in.Consume(length);
      consumed = length;
    } else {
      Record = RecordText(in.Data(), length);
      if (length == RecordSize - 2) Record += QLatin1String("\r\n");
      in.Consume(length);
      consumed = length;
    }

    bool stop = false;
    try {
      host->ProcessMessages();
      int rc = -1;
      if (malformed.isEmpty())
        rc = ConvertRecord(key, newKey);
      else
        ReportError(malformed);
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
      // Nothing more can be done on a connection the server has closed: the
      // file ends here and the import run rolls back and shows the cause.
      if (dynamic_cast<const ado::EConnectionLost*>(&error)) throw;
      ask(QStringLiteral("Krytyczny błąd konwersji pliku ") + name, ContinueOnConversionError);
      stop = status == -1;
    }
    if (stop) break;

    if (key != QLatin1String("-1") && malformed.isEmpty()) Links.Add(FirmID, key, newKey);
    host->StepRecordProgress(static_cast<int>(std::min<qint64>(consumed, INT_MAX)));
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
