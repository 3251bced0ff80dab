// The file loop and the field readers over any bytes. The first two bytes of
// an input give the record size, the third the mode and the options; the rest
// is the file. Besides the sanitizers' findings it stops on a broken promise
// of the loop: a record handed over of another size than the record size, a
// NUL reaching a record, or a file that went through without its every byte
// counted in the progress.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fixtures/FakeHost.h"
#include "import/Convert.h"

namespace {

class Reader : public TConvert {
public:
  bool lineMode = false;
  bool LineMode() const override { return lineMode; }
  int ConvertRecord(QString& sourceKey, QString& newKey) override {
    if (Record.contains(QChar(u'\0'))) Broken("a NUL reached a record");
    if (!lineMode && Record.size() != RecordSize) Broken("a record of another size than the record size");
    if (lineMode && Record.size() < 678) Broken("a line record shorter than 678 characters");
    sourceKey = QString::number(GetInt(1, 8));
    GetDate(9);
    GetString(17, 6);
    const int k = sourceKey.toInt();
    if (k % 7 == 3) {
      ReportError(QStringLiteral("     Błąd: rekord ") + sourceKey);
      return -1;
    }
    GetFloat(23, 12);  // raises for blanks and anything that is not a number
    GetString(Record.size() - 3, 6);  // raises: past the end
    newKey = QString::number(k + 1);
    return k + 1;
  }
  [[noreturn]] static void Broken(const char* what) {
    std::fprintf(stderr, "file loop: %s\n", what);
    std::abort();
  }
};

QTemporaryDir* dir = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  dir = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int recordSize = (data[0] | data[1] << 8) % 1024;
  const uint8_t flags = data[2];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
  const QString path = dir->filePath(QStringLiteral("wejscie.rvm"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
  }

  FakeHost host;
  host.advanced.FKX = flags & 2;
  ContinueOnConversionError = flags & 4;
  ContinueOnFileError = false;
  Reader reader;
  reader.RecordSize = recordSize;
  reader.TableCode = QStringLiteral("kx");
  reader.lineMode = flags & 1;
  const int result = reader.ConvertFile(path);
  if (result != 1) Reader::Broken("a file stopped although every answer was to go on");
  if ((recordSize >= 2 || reader.lineMode) && bytes.size() > 2 && host.progress != bytes.size() - 2)
    Reader::Broken("the progress does not come to the file's size");
  return 0;
}
