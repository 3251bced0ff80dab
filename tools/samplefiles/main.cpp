// samplefiles DIR: writes small sample entry files (formats 0 and 11) for
// trying an import by hand on the sample ledger database.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

#include "fixtures/DosExportWriter.h"
#include "fixtures/EntryFileWriter.h"

namespace {

struct Sample {
  const char* name;
  const char* nip;
  const char* address;
  double net, vat;
};

const Sample kSamples[] = {
    {"Hurtownia Łódź Sp. z o.o.", "725-100-20-30", "90-001 Łódź, ul. Piotrkowska 12", 1000.00, 230.00},
    {"Jan Kowalski Usługi", "526-200-30-40", "00-950 Warszawa, al. Jerozolimskie 5", 250.00, 57.50},
    {"Żabka Sklep", "951-300-40-50", "ul. Długa 7, 80-831 Gdańsk", 80.00, 18.40},
};

EntryRecord Record(int format, int i) {
  const Sample& s = kSamples[i];
  const bool family = format >= 11;
  const QDate day(2024, 3, 4 + i);
  EntryRecord r(format);
  r.SetInt("key", i + 1);
  r.SetDate("entryDate", day);
  r.SetDate("receiptDate", day);
  r.SetDate("issueDate", day);
  r.Set(family ? "number" : "docNumber", QStringLiteral("FV/%1/%2/2024").arg(format).arg(i + 1));
  r.Set("name", QString::fromUtf8(s.name));
  r.Set("address", QString::fromUtf8(s.address));
  r.Set("description", QStringLiteral("Sprzedaż towarów"));
  r.SetInt("column", 7);
  r.SetAmount("amount", s.net + s.vat);
  r.SetInt(family ? "kind" : "docKind", 1);
  r.Set("nip", QString::fromLatin1(s.nip));
  r.SetAmount("net0", s.net);
  r.SetAmount("vat0", s.vat);
  if (family) {
    r.SetDate("incomeDate", day);
    r.SetDate("paymentDate", day.addDays(14));
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (app.arguments().size() != 2) {
    std::fprintf(stderr, "usage: samplefiles DIR\n");
    return 2;
  }
  QDir dir(app.arguments().at(1));
  dir.mkpath(QStringLiteral("."));
  for (int format : {0, 11}) {
    std::vector<EntryRecord> records;
    for (int i = 0; i < 3; ++i) records.push_back(Record(format, i));
    const QString path = dir.filePath(QStringLiteral("sprzedaz_format%1.rvm").arg(format));
    if (!WriteFileBytes(path, BuildEntryFile(records))) {
      std::fprintf(stderr, "samplefiles: cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  if (WriteSampleDosExport(dir.filePath(QStringLiteral("sprzedaz_dos.dbf")))) std::printf("%s\n", qPrintable(dir.filePath(QStringLiteral("sprzedaz_dos.dbf"))));
  return 0;
}
