// samplefiles: writes sample entry files for trying an import by hand on the
// sample ledger database: one small file of each of the fifteen layouts, or
// one file of many records for trying a large import.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fixtures/DosExportWriter.h"
#include "fixtures/EntryFileWriter.h"

namespace {

// The name and address are read as UTF-8 but the nip as Latin-1, so the nip should stay plain
// ASCII. In the rows below vat is 23 % of net, for example 57.50 of 250.00.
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
// Must match the number of rows above, since Record() uses it to wrap the index. It is also the
// number of records in each small file.
constexpr int kSampleCount = 3;

// Compares the names by their text, since equal names need not share one address.
bool Has(int format, const char* field) {
  const auto& fields = LayoutFields(format);
  return std::any_of(fields.begin(), fields.end(),
                     [field](const LayoutField& f) { return std::strcmp(f.name, field) == 0; });
}

// Sets the field when the layout has it: the layouts name the same things
// differently and not every layout has every date.
void SetIf(EntryRecord& r, const char* field, const QDate& day) {
  if (Has(r.Format(), field)) r.SetDate(field, day);
}

// Record i of a file: the samples in turn, each with its own document number,
// dated through the year.
EntryRecord Record(int format, long long i) {
  const Sample& s = kSamples[i % kSampleCount];
  // The remainder keeps the day within 0 to 359, so the dates run from 1 January to 25 December
  // 2024 and then start over, and the cast fits however large i is. The payment dates, 14 days
  // later, can reach January 2025.
  const QDate day = QDate(2024, 1, 1).addDays(static_cast<int>(i % 360));
  EntryRecord r(format);
  r.SetInt("key", i + 1);
  SetIf(r, "entryDate", day);
  SetIf(r, "receiptDate", day);
  SetIf(r, "issueDate", day);
  SetIf(r, "incomeDate", day);
  SetIf(r, "payDate", day.addDays(14));
  SetIf(r, "paymentDate", day.addDays(14));
  // The layouts call the document number by one of two names. The first record of layout 3 gets
  // FV/3/1/2024.
  r.Set(Has(format, "number") ? "number" : "docNumber", QStringLiteral("FV/%1/%2/2024").arg(format).arg(i + 1));
  r.Set("name", QString::fromUtf8(s.name));
  r.Set("address", QString::fromUtf8(s.address));
  r.Set("description", QStringLiteral("Sprzedaż towarów"));
  r.SetInt("column", 7);
  // The gross amount, 1230.00 for the first sample, so that it agrees with net0 and vat0 below.
  r.SetAmount("amount", s.net + s.vat);
  r.SetInt(Has(format, "kind") ? "kind" : "docKind", 1);
  r.Set("nip", QString::fromLatin1(s.nip));
  r.SetAmount("net0", s.net);
  r.SetAmount("vat0", s.vat);
  return r;
}

bool WriteSample(const QDir& dir, const QString& fileName, int format, long long count) {
  const QString path = dir.filePath(fileName);
  QFile file(path);
  // An existing file of the same name is emptied and written anew.
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // Written in slices, so that a file of millions of records needs no more
  // memory than a few thousand.
  constexpr long long kSlice = 5000;
  // For 12000 records the slices start at 0, 5000 and 10000 and hold 5000, 5000 and 2000. A failed
  // open or write ends the loop through ok.
  for (long long first = 0; ok && first < count; first += kSlice) {
    std::vector<EntryRecord> records;
    for (long long i = first; i < std::min(count, first + kSlice); ++i) records.push_back(Record(format, i));
    // The second argument is true for the first slice only, which marks it as the start of the
    // file.
    QByteArray bytes = BuildEntryFile(records, first == 0);
    ok = file.write(bytes) == bytes.size();
  }
  // QFile buffers its writes, so a full disk may show only at this flush; it has to come before
  // success is judged.
  ok = ok && file.flush();
  file.close();
  if (!ok) {
    std::fprintf(stderr, "samplefiles: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes sample entry files into DIR: sprzedaz_format0.rvm to sprzedaz_format14.rvm, three "
                     "sales of each layout;\nwith --records N one file of N sales instead, "
                     "duzy_formatF_N.rvm. Prints the paths written."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Directory to write into (made if missing)."));
  const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("Write one file of N records."),
                                   QStringLiteral("N"));
  const QCommandLineOption format(QStringLiteral("format"),
                                  QStringLiteral("Layout of the --records file, 0 to 14 (default 0)."),
                                  QStringLiteral("F"), QStringLiteral("0"));
  parser.addOptions({records, format});
  // Ends the program by itself on --help or an unknown option, so the checks below see only
  // options that were parsed.
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1) {
    std::fprintf(stderr, "samplefiles: one directory expected\n\n%s", qPrintable(parser.helpText()));
    return 2;
  }
  // okCount starts as true because without --records no count is converted.
  bool okFormat = false, okCount = true;
  const int f = parser.value(format).toInt(&okFormat);
  const long long count = parser.isSet(records) ? parser.value(records).toLongLong(&okCount) : 0;
  // --format alone is refused rather than ignored, because without --records all the layouts are
  // written anyway.
  if (!okFormat || f < 0 || f > 14 || !okCount || (parser.isSet(records) && count < 1) || (parser.isSet(format) && !parser.isSet(records))) {
    std::fprintf(stderr, "samplefiles: --records takes a number from 1 on, --format (with --records) 0 to 14\n");
    return 2;
  }

  QDir dir(args.first());
  // Makes the directory itself with any missing parents, and succeeds when it is already there.
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "samplefiles: cannot make %s\n", qPrintable(args.first()));
    return 1;
  }
  if (parser.isSet(records))
    return WriteSample(dir, QStringLiteral("duzy_format%1_%2.rvm").arg(f).arg(count), f, count) ? 0 : 1;
  // The first failure ends the run; files written before it stay, and their paths have already
  // been printed.
  for (int layout = 0; layout <= 14; ++layout)
    if (!WriteSample(dir, QStringLiteral("sprzedaz_format%1.rvm").arg(layout), layout, kSampleCount)) return 1;
  // A DOS export is written as well, but only in the run without --records. importfile turns it
  // down by its .dbf ending.
  const QString dosExport = dir.filePath(QStringLiteral("sprzedaz_dos.dbf"));
  if (!WriteSampleDosExport(dosExport)) {
    std::fprintf(stderr, "samplefiles: cannot write %s\n", qPrintable(dosExport));
    return 1;
  }
  std::printf("%s\n", qPrintable(dosExport));
  return 0;
}
