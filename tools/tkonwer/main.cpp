// tkonwer EXPORT.dbf: converts a DOS sales export (a dBASE III table, see
// doc/dos-export.md) into an entry file of layout 10 beside it, ending it
// with the byte 0xFF once every document is written, and reports its
// progress in progres.txt in the same directory.
#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <cstdio>
#include <shapefil.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

#include "fixtures/EntryFileWriter.h"
#include "platform/Cp852.h"
#include "platform/Win1250.h"

namespace {

// Carries a readable message, held as UTF-8, up through Convert to main, which prints it after the
// export's path and exits with 1.
struct Failure : std::runtime_error {
  explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};


// Filled by the shapelib error hook, which gets only a message and no context pointer, so the text
// has to wait here until Export::Reason fetches and clears it.
QString g_libraryError;

// Keeps the first message since the last Reason call; later ones are dropped, so the text reported
// is that of the earliest error.
void LibraryError(const char* message) {
  if (g_libraryError.isEmpty()) g_libraryError = QString::fromLocal8Bit(message).trimmed();
}

QString Decode(const char* bytes, bool windows1250) {
  const QByteArray raw(bytes);
  return windows1250 ? FromWin1250(raw) : FromCp852(raw);
}

// The progress file, written anew whenever the percentage grows, so that a
// reader never meets half a line.
class Progress {
public:
  explicit Progress(const QString& path) : path_(path) {}
  // Percentages that do not grow are ignored, and last_ starts at -1 so that Set(0) still writes.
  // The text accumulates: after Set(0) and Set(50) the file holds "0" and "50", each on its own
  // line.
  void Set(int percent) {
    if (percent <= last_) return;
    last_ = percent;
    text_ += QByteArray::number(percent) + "\r\n";
    Write(text_);
  }
  // QSaveFile writes a temporary file and renames it over the old one on commit. Each call
  // therefore puts a new file under the same path, which is why PlayProgressScript has to set its
  // watch again for each part. A failure here does not stop the conversion.
  void Write(const QByteArray& content) {
    QSaveFile f(path_);
    if (f.open(QIODevice::WriteOnly)) {
      f.write(content);
      f.commit();
    }
  }

private:
  QString path_;
  QByteArray text_;
  int last_ = -1;
};

// Test setting: each part of the script becomes the whole progress file in
// turn, the next one only after a reader has opened and closed the file.
void PlayProgressScript(const QString& scriptPath, Progress& progress, const QString& progressPath) {
  QFile script(scriptPath);
  if (!script.open(QIODevice::ReadOnly)) throw Failure(QStringLiteral("cannot read the progress script ") + scriptPath);
  // The byte 0x1E separates the parts. An empty script still yields one empty part, so the
  // progress file is written at least once.
  const QList<QByteArray> parts = script.readAll().split('\x1E');
  const int watch = inotify_init1(IN_NONBLOCK);
  if (watch < 0) throw Failure(QStringLiteral("inotify is not available"));
  const QByteArray path = QFile::encodeName(progressPath);
  int current = -1;
  for (const QByteArray& part : parts) {
    if (current >= 0) inotify_rm_watch(watch, current);
    progress.Write(part);
    // Watching the file just written, not its directory, counts only the
    // reads of this part, whatever reads of earlier parts are still queued.
    current = inotify_add_watch(watch, path.constData(), IN_CLOSE_NOWRITE);
    bool read = false;
    // If the watch could not be set, current is negative and the next part follows without
    // waiting.
    while (!read && current >= 0) {
      pollfd p{watch, POLLIN, 0};
      // After 30 seconds without an event the script moves on to the next part, so a missing
      // reader cannot block it for good. The time starts afresh after each batch of events.
      if (poll(&p, 1, 30000) <= 0) break;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      // One read can return several events of varying length, as a name of e->len bytes may follow
      // each. Comparing e->wd with current skips events still queued from the watches of earlier
      // parts.
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->wd == current && (e->mask & IN_CLOSE_NOWRITE)) read = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }
  ::close(watch);
}

struct Header {
  quint32 records = 0;
  int headerLength = 0, recordLength = 0;
};

// What shapelib takes on trust: the version, the descriptors' end and a file
// as long as its header says.
Header CheckHeader(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw Failure(QStringLiteral("cannot open the export: ") + f.errorString());
  const QByteArray head = f.read(32);
  if (head.size() < 32) throw Failure(QStringLiteral("the export is too short for a dBASE header"));
  // Reads a little-endian number by starting from its highest byte: 0x10 0x27 gives 0x27 first,
  // then 0x2710, which is 10000.
  auto u = [&head](int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(head.at(at + i));
    return v;
  };
  if (static_cast<unsigned char>(head.at(0)) != 0x03)
    throw Failure(QStringLiteral("not a dBASE III table (version byte 0x%1)")
                      .arg(static_cast<unsigned char>(head.at(0)), 2, 16, QLatin1Char('0')));
  Header h;
  h.records = u(4, 4);
  h.headerLength = static_cast<int>(u(8, 2));
  h.recordLength = static_cast<int>(u(10, 2));
  // The smallest usable header is 32 bytes, one field descriptor of 32 and the end byte, 65
  // together. The smallest record is the deletion flag and one byte of data.
  if (h.headerLength < 65 || h.recordLength < 2)
    throw Failure(QStringLiteral("malformed dBASE header (header length %1)").arg(h.headerLength));
  const QByteArray descriptors = f.read(h.headerLength - 32);
  if (descriptors.size() < h.headerLength - 32) throw Failure(QStringLiteral("the export ends inside its header"));
  bool terminated = false;
  // Descriptors are 32 bytes long, so the end byte counts only at a multiple of 32; a 0x0D inside
  // a descriptor is passed over. With a header of 97 bytes the positions tried are 0, 32 and 64.
  for (int at = 0; at < descriptors.size(); at += 32) {
    if (descriptors.at(at) == '\x0D') {
      terminated = true;
      break;
    }
  }
  if (!terminated) throw Failure(QStringLiteral("malformed dBASE header (no end of the field descriptors)"));
  // Computed in 64 bits because a 32-bit count times the record length can overflow. A header of
  // 97 bytes and 10 records of 30 need 397 bytes; a longer file is accepted, since only missing
  // data matters.
  const qint64 needed = h.headerLength + qint64(h.records) * h.recordLength;
  if (f.size() < needed)
    throw Failure(QStringLiteral("the export is truncated: its header promises %1 records of %2 bytes, "
                                 "%3 bytes in all, the file holds %4")
                      .arg(h.records)
                      .arg(h.recordLength)
                      .arg(needed)
                      .arg(f.size()));
  return h;
}

// An expected field of the export. The name is not owned and must outlive the column; index stays
// -1 until Export::Bind finds the field, and the reading methods need it set.
struct Column {
  const char* name;
  char type;
  int width;  // the most it may hold (text), or exactly (numbers and dates)
  int index = -1;
};

// Owns the shapelib handle from constructor to destructor. Each column must pass through Bind
// before Raw, Text, Number or Date may use it.
class Export {
public:
  explicit Export(const QString& path) {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = LibraryError;
    handle_ = DBFOpenLL(QFile::encodeName(path).constData(), "rb", &hooks);
    if (!handle_) throw Failure(QStringLiteral("cannot read the export as a dBASE table") + Reason());
    // The language driver byte selects the code page for all text of the table; any value but 0xC8
    // is read as CP852.
    windows1250_ = handle_->iLanguageDriver == 0xC8;
  }
  ~Export() {
    if (handle_) DBFClose(handle_);
  }
  int Records() const { return DBFGetRecordCount(handle_); }
  bool Deleted(int record) const { return DBFIsRecordDeleted(handle_, record); }

  void Bind(Column& c) {
    c.index = DBFGetFieldIndex(handle_, c.name);
    if (c.index < 0) throw Failure(QStringLiteral("the export has no field %1").arg(QLatin1String(c.name)));
    char name[XBASE_FLDNAME_LEN_READ + 1];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(handle_, c.index, name, &width, &decimals);
    const char type = DBFGetNativeFieldType(handle_, c.index);
    // Text fields may be narrower than expected, other types must match exactly: NIP passes at
    // width 10 but not at 14, while LP fails at 7.
    const bool fits = c.type == 'C' ? width <= c.width : width == c.width;
    if (type != c.type || !fits)
      throw Failure(QStringLiteral("field %1 is of type %2 and width %3, expected %4 of width %5%6")
                        .arg(QLatin1String(c.name), QChar(type))
                        .arg(width)
                        .arg(QChar(c.type))
                        .arg(c.type == 'C' ? QStringLiteral("at most ") : QString())
                        .arg(c.width));
  }

  // The returned pointer leads into a buffer of shapelib that later reads reuse, so the value is
  // decoded into a string of its own at once. Messages count records from 1, the parameter from 0.
  QString Raw(int record, const Column& c) {
    const char* value = DBFReadStringAttribute(handle_, record, c.index);
    if (!value) throw Failure(QStringLiteral("cannot read record %1").arg(record + 1) + Reason());
    return Decode(value, windows1250_);
  }
  QString Text(int record, const Column& c) {
    QString s = Raw(record, c);
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
  }
  double Number(int record, const Column& c) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString s = Raw(record, c).trimmed();
    if (s.isEmpty()) return 0;
    if (!number.match(s).hasMatch())
      throw Failure(QStringLiteral("record %1, field %2: \"%3\" is not a number").arg(record + 1).arg(QLatin1String(c.name), s));
    return s.toDouble();
  }
  // Unlike a number, a blank date is an error, as is an impossible one such as 20230230.
  QDate Date(int record, const Column& c) {
    const QString s = Raw(record, c).trimmed();
    const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
      throw Failure(QStringLiteral("record %1, field %2: \"%3\" is not a date").arg(record + 1).arg(QLatin1String(c.name), s));
    return d;
  }

private:
  // Returns the pending library message with a leading colon, or nothing, and clears it so that a
  // later failure does not report an old cause.
  static QString Reason() {
    const QString r = g_libraryError.isEmpty() ? QString() : QStringLiteral(": ") + g_libraryError;
    g_libraryError.clear();
    return r;
  }
  DBFHandle handle_ = nullptr;
  bool windows1250_ = false;
};

void WaitUntilKilled() {
  for (;;) QThread::sleep(3600);
}

// The header and all columns are checked before the entry file is opened, so an unsuitable export
// leaves an existing entry file untouched. A failure in a later record leaves a partial file
// without the end byte.
void Convert(const QString& exportPath) {
  QString base = exportPath;
  if (base.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) base.chop(4);
  const QString entryPath = base + QStringLiteral(".rvd");
  const QString progressPath = QFileInfo(exportPath).dir().filePath(QStringLiteral("progres.txt"));
  // Unset or not a number gives 0, which means no pause between records.
  const int delayMs = qEnvironmentVariableIntValue("TKONWER_DELAY_MS");
  const QString script = qEnvironmentVariable("TKONWER_PROGRESS_SCRIPT");

  Progress progress(progressPath);
  // A script is played to its end before the export is even opened, and the later Set calls are
  // skipped so that its last part stays in place.
  if (!script.isEmpty())
    PlayProgressScript(script, progress, progressPath);
  else
    progress.Set(0);

  const Header header = CheckHeader(exportPath);
  Export in(exportPath);
  if (in.Records() != static_cast<int>(header.records))
    throw Failure(QStringLiteral("the export's record count cannot be read"));

  Column lp{"LP", 'N', 8}, number{"NR_DOK", 'C', 20}, issued{"DATA_WYST", 'D', 8}, sold{"DATA_SPRZ", 'D', 8},
      contractor{"KONTRAH", 'C', 70}, nip{"NIP", 'C', 13}, address{"ADRES", 'C', 50}, description{"OPIS", 'C', 40},
      exempt{"NETTOZW", 'N', 12};
  // The position in this list ties the export's fields to the record's: NETTO22 and VAT22 go to
  // net0 and vat0, NETTO8 and VAT8 to net7 and vat7. Reordering it would put amounts under the
  // wrong rate.
  static const char* rates[8] = {"22", "7", "3", "0", "12", "5", "23", "8"};
  // Holds the built names that the columns in nets and vats only point to, so it must live as long
  // as they do and its elements must not change afterwards.
  QByteArray names[16];
  std::vector<Column> nets, vats;
  for (int k = 0; k < 8; ++k) {
    names[2 * k] = QByteArray("NETTO") + rates[k];
    names[2 * k + 1] = QByteArray("VAT") + rates[k];
    nets.push_back({names[2 * k].constData(), 'N', 12});
    vats.push_back({names[2 * k + 1].constData(), 'N', 12});
  }
  for (Column* c : {&lp, &number, &issued, &sold, &contractor, &nip, &address, &description, &exempt}) in.Bind(*c);
  for (Column& c : nets) in.Bind(c);
  for (Column& c : vats) in.Bind(c);

  QFile out(entryPath);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Failure(QStringLiteral("cannot write %1: %2").arg(entryPath, out.errorString()));
  // Flushing after each piece hands whole records to the system as they are made and brings a
  // write error to light at the record that caused it.
  auto write = [&out, &entryPath](const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size() || !out.flush())
      throw Failure(QStringLiteral("cannot write %1: %2").arg(entryPath, out.errorString()));
  };
  write("\r\n");

  const int records = in.Records();
  for (int i = 0; i < records; ++i) {
    if (!in.Deleted(i)) {
      EntryRecord r(10);
      try {
        // The document total starts with the exempt amount and gains net and VAT of each rate: 10
        // exempt, 100 net and 22 VAT give 132.
        double total = in.Number(i, exempt);
        for (int k = 0; k < 8; ++k) {
          const double net = in.Number(i, nets[k]), vat = in.Number(i, vats[k]);
          r.SetAmount(("net" + std::to_string(k)).c_str(), net);
          r.SetAmount(("vat" + std::to_string(k)).c_str(), vat);
          total += net + vat;
        }
        const QDate sale = in.Date(i, sold), issue = in.Date(i, issued);
        r.SetInt("key", static_cast<long long>(in.Number(i, lp)));
        r.SetDate("entryDate", sale);
        r.SetDate("receiptDate", issue);
        r.SetDate("issueDate", issue);
        r.SetDate("incomeDate", sale);
        r.Set("docNumber", in.Text(i, number));
        r.Set("name", in.Text(i, contractor));
        r.Set("address", in.Text(i, address));
        r.Set("description", in.Text(i, description));
        r.Set("nip", in.Text(i, nip));
        r.SetInt("column", 7);
        r.SetInt("docKind", 1);
        r.SetAmount("net8", in.Number(i, exempt));
        r.SetAmount("amount", total);
      } catch (const std::invalid_argument& e) {
        // Adds the record number to a std::invalid_argument raised while the record is filled. A
        // Failure from Number or Date already names its record and is not of that type, so it
        // passes through unchanged.
        throw Failure(QStringLiteral("record %1 does not fit the entry file: %2").arg(i + 1).arg(QString::fromStdString(e.what())));
      }
      write(ToWin1250(r.Text()) + "\r\n");
    }
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    // Deleted records count as progress too. Three records give 33, 66 and 100; the 64-bit factor
    // keeps the product from overflowing with large tables.
    if (script.isEmpty()) progress.Set(static_cast<int>((i + 1) * 100LL / records));
  }
  write(QByteArray(1, '\xFF'));
  out.close();
  // Matters for a table without records, where the loop sets no percentage; otherwise Set ignores
  // the repeated 100.
  if (script.isEmpty()) progress.Set(100);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: tkonwer EXPORT.dbf\n");
    return 2;
  }
  try {
    Convert(args.at(1));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tkonwer: %s: %s\n", qPrintable(args.at(1)), e.what());
    return 1;
  }
  // Reached only after a successful conversion, so the process stays alive with its entry file
  // already complete and closed.
  if (qEnvironmentVariable("TKONWER_HANG") == QLatin1String("1")) WaitUntilKilled();
  return 0;
}
