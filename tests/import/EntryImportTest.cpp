// Entry import end to end: entry files through the file loop and the import
// run into a fresh ledger, and the RV_ZAPIS and classification rows they leave.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/EntryFileWriter.h"
#include "import/ImportRun.h"
#include "import/Kontrahent.h"
#include "import/Ksiega.h"
#include "import/Layout0to10.h"
#include "import/LedgerSession.h"
#include "platform/NumberFormat.h"

namespace {

// A typical test opens a ledger with Start, adds VAT registers, builds records with Sale and
// passes them to Import, which writes the file and hands it to RunEntryImport; the stored rows are
// then read back as JSON and compared by ExpectColumns. The host takes its answers from queues
// that must be filled before the run, and it records boxes, questions and report lines for
// checking afterwards. Start has to come first, because it replaces the session and resets global
// switches that would otherwise carry over. Other tests call TKsiega, TLayout0to10 or
// EnsureCountryAndCurrency directly, and the last one runs the import tool as a separate process
// on the same ledger.
const QDate kEntry(2024, 3, 15), kReceipt(2024, 3, 12), kIssue(2024, 3, 11), kIncome(2024, 3, 10);
// Ends in a blank because the document number follows directly; the tests append it to search for
// the complete message.
const QString kNoRegister = QStringLiteral(
    "     Błąd: Nie zdefiniowano Rejestru do którego mógłby być przypisany aktualny zapis wg dokumentu ");
const QString kSeveralRegisters = QStringLiteral(
    "Zdefiniowano więcej niż jeden rejestr do którego może zostać przypisany aktualny wpis. Przypisanie nastąpi do "
    "jednego z nich.");

// A sales entry of the given format with every common field set.
EntryRecord Sale(int format, int key, const QString& doc) {
  // The four dates are all different, so a column filled from the wrong one fails. Net and VAT
  // amounts are left to the caller, and that matters: an entry without them is imported as a
  // no-VAT entry and gets no register.
  EntryRecord r(format);
  r.SetInt("key", key)
      .SetDate("entryDate", kEntry)
      .SetDate("receiptDate", kReceipt)
      .SetDate("issueDate", kIssue)
      .Set("docNumber", doc)
      .Set("name", QStringLiteral("Hurtownia Łódź"))
      .Set("address", QStringLiteral("90-001 Łódź, ul. Piotrkowska 1"))
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .SetInt("column", 7)
      .Set("remarks", QStringLiteral("uwagi"))
      .SetInt("docKind", 1)
      .Set("nip", QStringLiteral("725-000-00-01"))
      .SetInt("deduction", 0)
      .SetDate("incomeDate", kIncome);
  return r;
}

// Holds the session by pointer so that one test can start several ledgers in turn, one for each
// row of its table. The directory lives as long as the test, so files written for one ledger are
// still there for the next.
class EntryImportTest : public ::testing::Test {
protected:
  void Start(int ledgerKind = 1) {
    s.reset();  // the old wizard must go before the new one installs itself
    s = std::make_unique<LedgerSession>(QStringLiteral("entry"), ledgerKind);
    ASSERT_TRUE(s->connected);
    // These switches are globals of the importer and not part of the session, so a value set
    // during an earlier run would still hold here and could keep a question from being asked.
    ContinueOnConversionError = false;
    ContinueOnFileError = false;
    LumpSumRateIndex = 0;
    SetDecimalSeparator(QLatin1Char('.'));
  }
  // The separator belongs to the whole process. GoogleTest runs TearDown even after a failed
  // assertion, so the next test starts with the dot in any case.
  void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }

  // A VAT register of the company.
  void Register(int id, int variant, int docKind = 1, int transfer = 1, int deduction = 0, int margin = 0) {
    // The parameters are not in column order, so take care when adding one: the chained arg()
    // calls fill the placeholders by rising number, and the first fills both places of %1. In
    // these tests variant 1 takes sales and 2 costs, and transfer is a bit mask in which sales
    // need 1, costs 2 and column 11 needs 4.
    s->db.Exec(QStringLiteral("insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
                              "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values (%1, 'R%1', %2, %3, %4, %5, %6, %7)")
                   .arg(id)
                   .arg(LedgerSession::kCompany)
                   .arg(docKind)
                   .arg(margin)
                   .arg(variant)
                   .arg(transfer)
                   .arg(deduction));
  }

  // Returns whether the run was committed. The host must be given the same path as the run, and
  // the file's name matters as well, since the entries are classified under a category named after
  // it.
  bool Import(const std::vector<EntryRecord>& records, const QString& name = QStringLiteral("Sprzedaz 03.rvm")) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
    s->host.entryFilePath = path;
    return RunEntryImport(LedgerSession::kCompany, path);
  }

  // The entry row as column name (lower case) to value.
  QVariantMap Entry(const QString& doc) {
    // Reading the row as JSON gives access to the columns by name without listing them. The names
    // arrive in lower case because PostgreSQL folds unquoted identifiers.
    const QVariantList rows = s->db.Column(
        QStringLiteral("select row_to_json(z)::text from rv_zapis z where nr_dokumentu = '%1' order by id").arg(doc));
    // A missing or doubled entry is reported here. For a missing one the empty map then makes
    // ExpectColumns stop at its first column.
    EXPECT_EQ(rows.size(), 1) << doc.toStdString();
    if (rows.isEmpty()) return {};
    return QJsonDocument::fromJson(rows.first().toString().toUtf8()).object().toVariantMap();
  }
  int Count(const QString& table) {
    return s->db.Scalar(QStringLiteral("select count(*) from ") + table).toInt();
  }

  std::unique_ptr<LedgerSession> s;
  QTemporaryDir dir;
};

using Expected = std::vector<std::pair<const char*, QVariant>>;
// An invalid QVariant, used in the tables below where the column must be SQL null and not 0 or an
// empty text.
const QVariant Null;

void ExpectColumns(const QVariantMap& row, const Expected& expected) {
  for (const auto& [column, value] : expected) {
    // A misspelt column would otherwise read as an invalid value and pass wherever null is
    // expected.
    ASSERT_TRUE(row.contains(QLatin1String(column))) << column;
    const QVariant got = row.value(QLatin1String(column));
    if (value.isNull()) {
      EXPECT_TRUE(got.isNull()) << column << " = " << got.toString().toStdString();
    } else if (value.typeId() == QMetaType::QDate) {
      // A timestamp arrives as text with the date in its first ten characters, so the time of day
      // is left out of the comparison.
      EXPECT_EQ(got.toString().left(10), value.toDate().toString(Qt::ISODate)) << column;
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int) {
      // A null converts to 0.0, so without this check an empty column would pass for an expected
      // 0. Whole numbers take this branch too, as JSON has a single number type.
      EXPECT_FALSE(got.isNull()) << column;
      EXPECT_DOUBLE_EQ(got.toDouble(), value.toDouble()) << column;
    } else {
      EXPECT_EQ(got.toString(), value.toString()) << column;
    }
  }
}

// One rate is used, so kod_stawki names it, n22 and v22 hold 100 and 22, and the pairs of the
// other rates stay null and not 0. The amount 122 equals net plus VAT, which gives nettobrutto 3.
// As a sale the entry takes its VAT date from the issue date, while the deduction month comes from
// the receipt date.
TEST_F(EntryImportTest, Format0SaleWritesEveryColumn) {
  Start();
  Register(3, 1);
  EntryRecord r = Sale(0, 1, QStringLiteral("FV/1"));
  r.SetAmount("net0", 100).SetAmount("vat0", 22).SetAmount("amount", 122);
  ASSERT_TRUE(Import({r})) << s->host.ReportText().toStdString();

  const int contractor = s->db.Scalar(QStringLiteral("select id_kontrahenta from kontrahent")).toInt();
  // The ledger starts without contractors, so an id above 0 means that the run created this one.
  // The entry must point to it.
  ASSERT_GT(contractor, 0) << s->host.ReportText().toStdString();
  ExpectColumns(Entry(QStringLiteral("FV/1")),
                {{"id", 1},
                 {"id_kontrahenta", contractor},
                 {"id_firmy", LedgerSession::kCompany},
                 {"opis_zdarzenia", QStringLiteral("Sprzedaż towarów")},
                 {"id_rejestru_vat", 3},
                 {"data_zapisu", kEntry},
                 {"data_odbioru_faktury", kReceipt},
                 {"data_naliczenia_vat", kIssue},
                 {"data_wystawienia_faktury", kIssue},
                 {"miesiac_odliczenia_vat", kReceipt},
                 {"kolumna", 7},
                 {"nr_zapisu_ksiegi", 1},
                 {"nr_zapisu_rejestru", 1},
                 {"kod_stawki", QStringLiteral("22")},
                 {"wartosc_netto", 100.0},
                 {"wartosc_vat", 22.0},
                 {"przeliczaj", 1},
                 {"kwota_zapisu", 122.0},
                 {"korekta", 0},
                 {"odliczenie_vat", 0},
                 {"nettobrutto", 3},
                 {"uwagi", QStringLiteral("uwagi")},
                 {"kontrahent_nip", QStringLiteral("725-000-00-01")},
                 {"kontrahent_nazwa", QStringLiteral("Hurtownia Łódź")},
                 {"kontrahent_adres", QStringLiteral("90-001 Łódź, ul. Piotrkowska 1")},
                 {"id_samochodu", 0},
                 {"bez_vat", 0},
                 {"data_uzyskania_przychodu", kIncome},
                 {"zakup_paliwa", 0},
                 {"tax_free", 0},
                 {"typ_kontrahenta", QStringLiteral("K")},
                 {"n22", 100.0},
                 {"v22", 22.0},
                 {"n12", Null},
                 {"v12", Null},
                 {"n7", Null},
                 {"v7", Null},
                 {"n3", Null},
                 {"v3", Null},
                 {"n5", Null},
                 {"v5", Null},
                 {"n0", Null},
                 {"n0e", Null},
                 {"nzw", Null},
                 {"nnp", Null},
                 {"n5n", Null},
                 {"marza", Null},
                 {"wartosc", 122.0},
                 {"pozostalo", 122.0},
                 {"nie_rozliczaj", 1},
                 {"data_platnosci", kIssue},
                 {"kierunek", 1},
                 {"mp", 0},
                 {"wartosc_kolumny1", 122.0},
                 {"typ_vat", 1},
                 {"trojstronna", 0},
                 {"nr_dokumentu_pierwotnego", Null}});

  const int category = s->db.Scalar(QStringLiteral("select id from rv_klasyfikacja where nazwa = 'Sprzedaz 03.rvm'")).toInt();
  const int group = s->db.Scalar(QStringLiteral("select id_grupy_klasyfikacji from rv_klasyfikacja where id = %1").arg(category)).toInt();
  ASSERT_GT(category, 0);
  // An entry is classified twice: under the file's category and under the negated id of the
  // category's group. Sorted by id, the negative one comes first.
  EXPECT_EQ(s->db.Column(QStringLiteral("select id_klasyfikacji from rv_klasyfikacja_zapisu where id = 1 order by 1")),
            (QVariantList{-group, category}));
  EXPECT_EQ(s->host.report.last(), QStringLiteral("Konwersja zakończyła się pomyślnie"));
  EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
}

TEST_F(EntryImportTest, NetGrossMarkAndValue) {
  // The mark compares the amount read with the sums: 122 equals net plus VAT and gives 3, 100
  // equals the net and gives 2, 50 equals neither and gives 0. The value does not follow the
  // amount; it is net plus VAT in each row, so the third entry is stored with 122 although its
  // amount is 50.
  struct Case {
    double net0, vat0, net1, amount;
    int mark;
    double value, netSum, vatSum;
    QVariant n22, v22;
  } cases[] = {
      {100, 22, 0, 122, 3, 122, 100, 22, 100.0, 22.0},
      {100, 22, 0, 100, 2, 122, 100, 22, 100.0, 22.0},
      {100, 22, 0, 50, 0, 122, 100, 22, 100.0, 22.0},
      {100, 0, 0, 100, 3, 100, 100, 0, 100.0, 0.0},  // both comparisons hold: 3 wins
      {0, 5, 100, 105, 3, 105, 100, 5, Null, Null},  // a pair without net is null, its VAT still counts
  };
  Start();
  Register(3, 1);
  std::vector<EntryRecord> records;
  int key = 0;
  for (const Case& c : cases) {
    ++key;
    // The records go into one file with keys 1 to 5, and the same number is part of the document
    // number, which is how the second loop finds the row for its case.
    EntryRecord r = Sale(0, key, QStringLiteral("NG/%1").arg(key));
    r.SetAmount("net0", c.net0).SetAmount("vat0", c.vat0).SetAmount("net1", c.net1).SetAmount("amount", c.amount);
    records.push_back(r);
  }
  ASSERT_TRUE(Import(records));
  key = 0;
  for (const Case& c : cases) {
    ++key;
    SCOPED_TRACE(key);
    ExpectColumns(Entry(QStringLiteral("NG/%1").arg(key)), {{"nettobrutto", c.mark},
                                                            {"wartosc", c.value},
                                                            {"pozostalo", c.value},
                                                            {"wartosc_netto", c.netSum},
                                                            {"wartosc_vat", c.vatSum},
                                                            {"n22", c.n22},
                                                            {"v22", c.v22}});
  }
  // Five entries with two classification rows each make ten, and the five negative ids are the
  // group rows.
  EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja_zapisu")), 10);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja_zapisu where id_klasyfikacji < 0")).toInt(), 5);
}

// Without net and VAT amounts the entry is marked bez_vat, its value is the amount itself and the
// rate code is "*". Register 3 would suit the sale but must not be used, so the register number
// stays 0, and its absence must not be reported either. The ledger number is still counted on.
TEST_F(EntryImportTest, NoVatEntryWritesTheAmountAsValueWithoutRegister) {
  Start(2);
  Register(3, 1);
  std::vector<EntryRecord> records = {Sale(0, 1, QStringLiteral("BV/1")), Sale(0, 2, QStringLiteral("BV/2"))};
  records[0].SetInt("column", 1).SetAmount("amount", 75.5);
  records[1].SetInt("column", 11).SetAmount("amount", 20);
  ASSERT_TRUE(Import(records));
  ExpectColumns(Entry(QStringLiteral("BV/1")), {{"bez_vat", 1},
                                                {"id_rejestru_vat", 0},
                                                {"kolumna", 1},
                                                {"kod_stawki", QStringLiteral("*")},
                                                {"wartosc", 75.5},
                                                {"nettobrutto", 0},
                                                {"kierunek", 1},
                                                {"data_naliczenia_vat", kIssue},
                                                {"nr_zapisu_ksiegi", 1},
                                                {"nr_zapisu_rejestru", 0}});
  // Ledger kind 2 keeps a no-VAT entry's column as read; 2 or more is a cost.
  ExpectColumns(Entry(QStringLiteral("BV/2")),
                {{"kolumna", 11}, {"kierunek", 2}, {"data_naliczenia_vat", kReceipt}, {"nr_zapisu_ksiegi", 2}});
  for (const auto& box : s->host.boxes) EXPECT_NE(box.text, kSeveralRegisters);
  EXPECT_FALSE(s->host.ReportText().contains(kNoRegister));
}

// Every format's amounts reach their columns. Net amounts of the file's rate
// columns are 10, 20, ... and their VAT amounts 1, 2, ...
TEST_F(EntryImportTest, EveryFormatPlacesItsAmounts) {
  // Slot by slot: net0 goes to n22, net1 to n12, net2 to n7, net3 to n0, net4 to n3 and net5 to
  // n5. Note that the field set as netZW (80) is expected in nnp, and net8 (90) in nzw.
  const Expected f0to4 = {{"n22", 10.0}, {"v22", 1.0}, {"n12", 20.0}, {"v12", 2.0}, {"n7", 30.0}, {"v7", 3.0},
                          {"n0", 40.0},  {"n3", 50.0}, {"v3", 5.0},   {"n5", 60.0},  {"v5", 6.0},  {"n0e", 70.0},
                          {"nnp", 80.0}, {"n5n", Null}, {"n8", Null}, {"n23", Null}, {"n4", Null}};
  // Same fields as above, but the second and sixth rate change places: net1 is now the 5 rate and
  // net5 the 12 rate.
  const Expected f5and8 = {{"n22", 10.0}, {"v22", 1.0}, {"n5", 20.0}, {"v5", 2.0}, {"n7", 30.0}, {"v7", 3.0},
                           {"n0", 40.0},  {"n3", 50.0}, {"v3", 5.0},  {"n12", 60.0}, {"v12", 6.0}, {"n0e", 70.0},
                           {"nnp", 80.0}, {"nzw", 90.0}, {"n5n", Null}};
  // Adds four more rates with 110 to 140 and has fields of its own for nnp and nzw. With the
  // margin flag at 0 the margin amounts and the booking method stay null.
  const Expected f9 = {{"n22", 10.0}, {"v22", 1.0},  {"n5", 20.0},  {"v5", 2.0},   {"n7", 30.0},  {"v7", 3.0},
                       {"n0", 40.0},  {"n3", 50.0},  {"v3", 5.0},   {"n12", 60.0}, {"v12", 6.0},  {"n5n", 110.0},
                       {"v5n", 11.0}, {"n8", 120.0}, {"v8", 12.0},  {"n23", 130.0}, {"v23", 13.0}, {"n4", 140.0},
                       {"v4", 14.0},  {"n0e", 70.0}, {"nnp", 80.0}, {"nzw", 90.0},  {"marza", 0},  {"marzasprzedaz", Null},
                       {"marzazakup", Null}, {"sposob_ksiegowania_marzy", Null}};
  // Here net5 fills n5n and leaves n5 null, net6 and net7 are the 23 and 8 rates, and there is no
  // 0E field, so n0e stays null.
  const Expected f10 = {{"n5", Null},   {"v5", Null},   {"n22", 10.0}, {"v22", 1.0},  {"n7", 20.0}, {"v7", 2.0},
                        {"n3", 30.0},   {"v3", 3.0},    {"n0", 40.0},  {"n12", 50.0}, {"v12", 5.0}, {"n5n", 60.0},
                        {"v5n", 6.0},   {"n23", 70.0},  {"v23", 7.0},  {"n8", 80.0},  {"v8", 8.0},  {"nzw", 90.0},
                        {"nnp", 100.0}, {"n0e", Null}};
  // The sums can be checked by hand. Six rates give 210, with 70 and 80 that is 360, and net8
  // makes it 450. Format 9 adds 110 + 120 + 130 + 140 for 950. The VAT sum of 21 includes the 4 of
  // the 0 rate, although that rate has no VAT column in the comparison.
  struct Case {
    int format;
    const Expected* columns;
    QVariant nzw;
    double netSum, vatSum;
    int vatType;
    QDate payment;
    int mp;
  } cases[] = {
      {0, &f0to4, Null, 360, 21, 3, kIssue, 0},
      {1, &f0to4, 90.0, 450, 21, 3, kIssue, 0},
      {2, &f0to4, 90.0, 450, 21, 3, kIssue.addDays(14), 1},
      {3, &f0to4, 90.0, 450, 21, 3, kIssue.addDays(14), 1},
      {4, &f0to4, 90.0, 450, 21, 3, kIssue.addDays(14), 1},
      {5, &f5and8, 90.0, 450, 21, 1, kIssue.addDays(14), 1},
      {6, &f0to4, 90.0, 450, 21, 4, kIssue.addDays(14), 1},
      {7, &f0to4, 90.0, 450, 21, 4, kIssue.addDays(14), 1},
      {8, &f5and8, 90.0, 450, 21, 1, kIssue.addDays(14), 1},
      {9, &f9, 90.0, 950, 71, 1, kIssue.addDays(14), 1},
      {10, &f10, 90.0, 550, 36, 4, kIssue, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A new ledger for each format keeps the ids, numbers and classification counts independent of
    // the formats before.
    Start();
    Register(3, 1);
    EntryRecord r = Sale(c.format, 40 + c.format, QStringLiteral("F%1").arg(c.format));
    const int columns = c.format == 10 ? 8 : 6;
    for (int i = 0; i < columns; ++i) {
      // The temporary byte array lives until the end of the full expression, so the pointer taken
      // from it is valid during the call but must not be kept in a variable.
      r.SetAmount(QStringLiteral("net%1").arg(i).toLatin1().constData(), 10.0 * (i + 1));
      r.SetAmount(QStringLiteral("vat%1").arg(i).toLatin1().constData(), i + 1);
    }
    if (c.format <= 9) r.SetAmount("net0E", 70);
    if (c.format <= 8) r.SetAmount("netZW", 80);
    if (c.format >= 1 && c.format <= 8) r.SetAmount("net8", 90);
    if (c.format == 9) {
      // Slots 6 to 9 carry on the pattern of the expected columns: slot 6 gets net 110 and VAT 11,
      // slot 9 gets 140 and 14.
      for (int j = 6; j <= 9; ++j) {
        r.SetAmount(QStringLiteral("net%1").arg(j).toLatin1().constData(), 10.0 * (j + 5));
        r.SetAmount(QStringLiteral("vat%1").arg(j).toLatin1().constData(), j + 5);
      }
      r.SetAmount("netNP", 80).SetAmount("netZW", 90).SetInt("marginFlag", 0);
    }
    if (c.format == 10) r.SetAmount("net8", 90).SetAmount("net9", 100);
    if (c.format == 2 || c.format == 4 || c.format == 5 || c.format == 8 || c.format == 9)
      r.SetDate("payDate", kIssue.addDays(14)).SetInt("mp", 1);
    // These formats hold the payment term in days and the mp mark raised by one. 14 days after the
    // issue date and a 2 in the file must give the same date and the same mp of 1 as the formats
    // that hold both directly.
    if (c.format == 3 || c.format == 6 || c.format == 7) r.SetInt("mpPlus1", 2).SetInt("payDays", 14);
    if (c.format == 6 || c.format == 7 || c.format == 10) r.Set("docType", QStringLiteral("FV"));
    if (c.format == 5 || c.format == 8 || c.format == 9) r.SetInt("vatTypeCode", 3);
    // Set to exactly net plus VAT, so that the mark is 3 in each format. A slot lost on reading
    // would change the sum and with it the mark.
    r.SetAmount("amount", c.netSum + c.vatSum);
    ASSERT_TRUE(Import({r}));

    const QVariantMap row = Entry(QStringLiteral("F%1").arg(c.format));
    ExpectColumns(row, *c.columns);
    ExpectColumns(row, {{"nzw", c.nzw},
                        {"kod_stawki", QStringLiteral("*")},
                        {"wartosc_netto", c.netSum},
                        {"wartosc_vat", c.vatSum},
                        {"wartosc", c.netSum + c.vatSum},
                        {"nettobrutto", 3},
                        {"typ_vat", c.vatType},
                        {"data_platnosci", c.payment},
                        {"mp", c.mp},
                        {"id_rejestru_vat", 3},
                        {"kierunek", 1},
                        {"kolumna", 7},
                        {"data_uzyskania_przychodu", kIncome}});
    EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja_zapisu")), 2);
  }
}

// The document type overrides the usual places of format 10. An RR entry has its net5 amounts in
// n5 and v5, where other entries of this format have them in n5n and v5n. Both entries use a
// single rate, so kod_stawki names it and is not "*".
TEST_F(EntryImportTest, Format10MovesExpAndRrAmounts) {
  Start();
  Register(3, 1);
  Register(4, 2, 1, 2, 1);
  EntryRecord rr = Sale(10, 1, QStringLiteral("RR/1"));
  rr.Set("docType", QStringLiteral("RR")).SetAmount("net5", 50).SetAmount("vat5", 2.5).SetAmount("amount", 52.5);
  EntryRecord exp = Sale(10, 2, QStringLiteral("EXP/1"));
  exp.Set("docType", QStringLiteral("EXP")).SetAmount("net3", 80).SetAmount("amount", 80);
  ASSERT_TRUE(Import({rr, exp}));
  ExpectColumns(Entry(QStringLiteral("RR/1")),
                {{"n5", 50.0}, {"v5", 2.5}, {"n5n", Null}, {"v5n", Null}, {"wartosc_netto", 50.0}, {"typ_vat", 0},
                 {"kod_stawki", QStringLiteral("5")}});
  // EXP: VAT type 3 from the document type; its 0E slot (nzw) was empty, so
  // step 5 has moved slot 3 there before the EXP rule looks at it.
  ExpectColumns(Entry(QStringLiteral("EXP/1")), {{"n0", Null}, {"n0e", Null}, {"nzw", 80.0}, {"typ_vat", 3}, {"kod_stawki", QStringLiteral("0E")}});
}

TEST_F(EntryImportTest, Format9MarginValues) {
  Start();
  // The booking method is a setting of the company and not part of the record; the import copies
  // it into the entry when the margin flag is set.
  s->db.Exec(QStringLiteral("update firma set RV_SPOSOB_KSIEGOWANIA_MARZY = 2"));
  // The last argument marks the register as one for margin entries, matching the record's
  // marginFlag of 1.
  Register(3, 1, 1, 1, 0, 1);
  EntryRecord r = Sale(9, 1, QStringLiteral("M/1"));
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123).SetInt("vatTypeCode", 3);
  r.SetInt("marginFlag", 1).SetAmount("marginSale", 150).SetAmount("marginPurchase", 100);
  ASSERT_TRUE(Import({r}));
  ExpectColumns(Entry(QStringLiteral("M/1")), {{"marza", 1},
                                               {"marzasprzedaz", 150.0},
                                               {"marzazakup", 100.0},
                                               {"sposob_ksiegowania_marzy", 2},
                                               {"id_rejestru_vat", 3}});
}

TEST_F(EntryImportTest, RegisterQueryConditions) {
  struct Reg {
    int id, variant, docKind, transfer, deduction;
  };
  // Where a case lists two registers, they differ in the one condition under test, and the
  // unsuitable one comes first with the lower id. A query that lacked the condition would find
  // both. Columns 7 and 8 are sales and look for variant 1, while 10 and 11 are costs and look for
  // variant 2.
  struct Case {
    const char* what;
    int ledgerKind, column, docKind, deduction;
    std::vector<Reg> registers;
    int expected;
  } cases[] = {
      {"sale: transfer mask 1 required", 1, 7, 1, 0, {{5, 1, 1, 2, 0}, {6, 1, 1, 1, 0}}, 6},
      {"sale of kind 3: no transfer condition", 3, 7, 1, 0, {{5, 1, 1, 0, 0}}, 5},
      {"sale: no deduction condition", 1, 8, 1, 0, {{5, 1, 1, 1, 0}}, 5},
      {"cost: deduction 1 when none read", 1, 10, 1, 0, {{5, 2, 1, 2, 2}, {6, 2, 1, 2, 1}}, 6},
      {"cost: deduction read is used", 1, 10, 1, 2, {{5, 2, 1, 2, 1}, {6, 2, 1, 2, 2}}, 6},
      {"cost column 11: transfer mask 4", 1, 11, 1, 0, {{5, 2, 1, 2, 1}, {6, 2, 1, 4, 1}}, 6},
      {"correction document", 1, 7, 2, 0, {{5, 1, 1, 1, 0}, {6, 1, 2, 1, 0}}, 6},
      {"variant must match", 1, 7, 1, 0, {{5, 2, 1, 1, 1}}, 0},
      {"other company's register", 1, 7, 1, 0, {}, 0},
      {"document kind 0 matches no register", 1, 7, 0, 0, {{5, 1, 3, 1, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.ledgerKind);
    for (const Reg& r : c.registers) Register(r.id, r.variant, r.docKind, r.transfer, r.deduction);
    // A register of company 8 with variant 1 and generous masks. It is present in each case, so a
    // query that forgot the company would find 99 for the sales, above all where the expected
    // register is 0.
    s->db.Exec(QStringLiteral("insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
                              "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values (99, 'obcy', 8, 3, 0, 1, 7, 7)"));
    EntryRecord r = Sale(0, 1, QStringLiteral("R/1"));
    r.SetInt("column", c.column).SetInt("docKind", c.docKind).SetInt("deduction", c.deduction);
    r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
    ASSERT_TRUE(Import({r}));
    ExpectColumns(Entry(QStringLiteral("R/1")), {{"id_rejestru_vat", c.expected}});
    // The report line and the register id of 0 belong together: the message must appear exactly
    // when no register was found.
    EXPECT_EQ(s->host.ReportText().contains(kNoRegister + QStringLiteral("R/1")), c.expected == 0);
  }
}

TEST_F(EntryImportTest, SeveralRegistersAreAnnouncedOnce) {
  Start();
  Register(5, 1);
  Register(6, 1);
  EntryRecord r = Sale(2, 1, QStringLiteral("S/1"));
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
  ASSERT_TRUE(Import({r}));
  // Other boxes may appear in the same run, so the announcement is counted by its text and not
  // looked for at a fixed position.
  int shown = 0;
  for (const auto& box : s->host.boxes) {
    if (box.text == kSeveralRegisters) {
      ++shown;
      EXPECT_EQ(box.caption, QStringLiteral("Uwaga!"));
      EXPECT_EQ(box.flags, 0);
    }
  }
  EXPECT_EQ(shown, 1);
  const int reg = Entry(QStringLiteral("S/1")).value(QStringLiteral("id_rejestru_vat")).toInt();
  // Both registers fit equally well and the choice between them is left open, so either id is
  // accepted.
  EXPECT_TRUE(reg == 5 || reg == 6) << reg;
}

// A missing register does not count as a failed record: the run is committed, and the entry has
// register 0 and no register number. The message names the document so that the user can assign it
// later.
TEST_F(EntryImportTest, NoRegisterIsReportedAndTheEntryStillWritten) {
  Start();
  EntryRecord r = Sale(2, 1, QStringLiteral("FV/77"));
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
  ASSERT_TRUE(Import({r}));
  EXPECT_TRUE(s->host.ReportText().contains(kNoRegister + QStringLiteral("FV/77"))) << s->host.ReportText().toStdString();
  ExpectColumns(Entry(QStringLiteral("FV/77")), {{"id_rejestru_vat", 0}, {"nr_zapisu_rejestru", 0}});
}

// Kind 0 does not say whether the document is a correction, so the sign of the net amounts
// decides: -10 sets the flag and 10 leaves it at 0. The other kinds state it themselves.
TEST_F(EntryImportTest, CorrectionFlagOfDocumentKind0FollowsNegativeNets) {
  Start();
  EntryRecord neg = Sale(0, 1, QStringLiteral("K/1"));
  neg.SetInt("docKind", 0).SetAmount("net2", -10).SetAmount("vat2", -0.8).SetAmount("amount", -10.8);
  EntryRecord pos = Sale(0, 2, QStringLiteral("K/2"));
  pos.SetInt("docKind", 0).SetAmount("net2", 10).SetAmount("vat2", 0.8).SetAmount("amount", 10.8);
  ASSERT_TRUE(Import({neg, pos}));
  ExpectColumns(Entry(QStringLiteral("K/1")), {{"korekta", 1}, {"id_rejestru_vat", 0}});
  ExpectColumns(Entry(QStringLiteral("K/2")), {{"korekta", 0}});
}

TEST_F(EntryImportTest, RegisterModeTakesTheChosenRegister) {
  Start();
  s->host.ledgerMode = false;
  // The register is not in the table. It is taken from the host's selection without a query, which
  // is why its absence is not reported.
  s->host.selectedRegisterId = 9;
  s->host.selectedVatVariant = 2;
  s->host.selectedDocumentKind = 2;
  EntryRecord r = Sale(0, 1, QStringLiteral("RM/1"));
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
  ASSERT_TRUE(Import({r}));
  // The entry goes into the register alone, so its ledger column and ledger number are 0 although
  // the file says column 7. The selected variant 2 makes it a cost, with direction 2, deduction 1
  // and the VAT date taken from the receipt. The selected kind 2 makes it a correction against the
  // file's kind 1.
  ExpectColumns(Entry(QStringLiteral("RM/1")), {{"id_rejestru_vat", 9},
                                                {"korekta", 1},
                                                {"kolumna", 0},
                                                {"odliczenie_vat", 1},
                                                {"nr_zapisu_ksiegi", 0},
                                                {"nr_zapisu_rejestru", 1},
                                                {"kierunek", 2},
                                                {"data_naliczenia_vat", kReceipt},
                                                {"typ_vat", 1}});
  EXPECT_FALSE(s->host.ReportText().contains(kNoRegister));
}

TEST_F(EntryImportTest, RegisterModeDocumentKinds) {
  // Kinds 0, 1 and 3 give no correction even if the file says 2, and kind 2 gives one even if the
  // file says 1. With 7 the file's own kind decides, so it appears twice with both outcomes.
  struct Case {
    int docKind, fileDocKind, correction;
  } cases[] = {{0, 2, 0}, {1, 2, 0}, {3, 2, 0}, {2, 1, 1}, {7, 2, 1}, {7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.docKind);
    Start();
    s->host.ledgerMode = false;
    s->host.selectedRegisterId = 9;
    s->host.selectedVatVariant = 1;
    s->host.selectedDocumentKind = c.docKind;
    EntryRecord r = Sale(0, 1, QStringLiteral("RD/1"));
    r.SetInt("docKind", c.fileDocKind).SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
    ASSERT_TRUE(Import({r}));
    ExpectColumns(Entry(QStringLiteral("RD/1")), {{"korekta", c.correction}, {"odliczenie_vat", 0}, {"kierunek", 1}});
  }
}

TEST_F(EntryImportTest, NumberingAndTheNoSalesOption) {
  struct Case {
    bool noSales;
    const char* doc;
    int column;
    bool noVat;
    QDate entry;
    int ledgerNumber, registerNumber, ledgerColumn;
  };
  // The ledger number runs on through months and registers, 1 to 4. The register number starts
  // again at 1 for the next month and for the other register.
  const std::vector<Case> off = {
      {false, "N/1", 7, false, kEntry, 1, 1, 7},
      {false, "N/2", 7, false, kEntry, 2, 2, 7},
      {false, "N/3", 7, false, kEntry.addMonths(1), 3, 1, 7},  // a new VAT month, same year
      {false, "N/4", 10, false, kEntry, 4, 1, 10},              // another register
  };
  // With the option on, a VAT sale stays out of the ledger: number and column are 0, but it still
  // takes a register number. A sale without VAT has no register to go to, so X/3 keeps its column
  // and gets ledger number 2. X/4 then continues the register count of X/1.
  const std::vector<Case> on = {
      {true, "X/1", 7, false, kEntry, 0, 1, 0},
      {true, "X/2", 10, false, kEntry, 1, 1, 10},
      {true, "X/3", 7, true, kEntry, 2, 0, 7},
      {true, "X/4", 7, false, kEntry, 0, 2, 0},
  };
  for (const auto* cases : {&off, &on}) {
    Start();
    Register(3, 1);
    Register(4, 2, 1, 2, 1);
    s->host.noSalesToLedger = cases->front().noSales;
    std::vector<EntryRecord> records;
    int key = 0;
    for (const Case& c : *cases) {
      EntryRecord r = Sale(1, ++key, QString::fromLatin1(c.doc));
      // The receipt date moves together with the entry date, because the deduction month is taken
      // from it.
      r.SetInt("column", c.column).SetDate("entryDate", c.entry).SetDate("receiptDate", c.entry);
      // Leaving the amounts out is what turns the record into a no-VAT entry; the file has no
      // separate flag for it here.
      if (!c.noVat) r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
      records.push_back(r);
    }
    ASSERT_TRUE(Import(records));
    for (const Case& c : *cases) {
      SCOPED_TRACE(c.doc);
      ExpectColumns(Entry(QString::fromLatin1(c.doc)), {{"nr_zapisu_ksiegi", c.ledgerNumber},
                                                        {"nr_zapisu_rejestru", c.registerNumber},
                                                        {"kolumna", c.ledgerColumn}});
    }
  }
}

TEST_F(EntryImportTest, EuNipPrefixGivesTheCountry) {
  // A prefix counts as a country if the document type makes it an EU entry and a blank follows it.
  // Then it moves into the contractor's country and the number is stored without it. In the other
  // two rows one condition is missing, so the number stays whole and the country is the default
  // PL.
  struct Case {
    const char* doc;
    const char* docType;
    const char* nip;
    const char* storedNip;
    const char* country;
  } cases[] = {
      {"EU/1", "WDT", "DE 123456789", "123456789", "DE"},
      {"EU/2", "WDT", "FR987654321", "FR987654321", "PL"},  // no blank: unchanged
      {"EU/3", "FV", "AT 555555555", "AT 555555555", "PL"},  // not an EU entry
  };
  Start();
  Register(3, 1);
  std::vector<EntryRecord> records;
  int key = 0;
  for (const Case& c : cases) {
    EntryRecord r = Sale(7, ++key, QString::fromLatin1(c.doc));
    r.Set("docType", QString::fromLatin1(c.docType))
        .Set("nip", QString::fromLatin1(c.nip))
        .Set("name", QStringLiteral("Kontrahent %1").arg(key))
        .SetAmount("net0", 100)
        .SetAmount("amount", 100);
    records.push_back(r);
  }
  ASSERT_TRUE(Import(records));
  key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    const QVariantMap row = Entry(QString::fromLatin1(c.doc));
    ExpectColumns(row, {{"kontrahent_nip", QString::fromLatin1(c.storedNip)}});
    const auto contractor = s->db.Rows(QStringLiteral("select nip::text, sym_kraju::text from kontrahent where "
                                                      "id_kontrahenta = %1")
                                           .arg(row.value(QStringLiteral("id_kontrahenta")).toInt()));
    ASSERT_EQ(contractor.size(), 1);
    EXPECT_EQ(contractor[0][0].toString(), QString::fromLatin1(c.storedNip));
    EXPECT_EQ(contractor[0][1].toString(), QString::fromLatin1(c.country));
  }
}

// Checks what else follows from the WDT type: VAT type 2 on the entry and the EU mark on the newly
// created contractor.
TEST_F(EntryImportTest, EuNipPrefixWritesTheShortenedNip) {
  Start();
  Register(3, 1);
  EntryRecord r = Sale(7, 1, QStringLiteral("EU/9"));
  r.Set("docType", QStringLiteral("WDT")).Set("nip", QStringLiteral("DE 123456789")).SetAmount("net0", 100);
  r.SetAmount("amount", 100);
  ASSERT_TRUE(Import({r}));
  ExpectColumns(Entry(QStringLiteral("EU/9")), {{"kontrahent_nip", QStringLiteral("123456789")},
                                                {"typ_vat", 2},
                                                {"trojstronna", 1}});
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select kontrahentue from kontrahent")).toInt(), 1);
}

TEST_F(EntryImportTest, DuplicateQuestion) {
  // 6 adds the document a second time and goes on, 7 leaves it out and goes on, 2 ends the run
  // without a commit. In the last case FV/2 is missing as well, while the FV/1 of the first file
  // stays, because that import had its own transaction.
  struct Case {
    int answer;
    bool committed;
    int entries;  // FV/1 rows after the second file
    int others;   // rows of the record after the duplicate
  } cases[] = {{6, true, 2, 1}, {7, true, 1, 1}, {2, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Start();
    Register(3, 1);
    EntryRecord first = Sale(0, 1, QStringLiteral("FV/1"));
    first.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123);
    ASSERT_TRUE(Import({first}, QStringLiteral("a.rvm")));
    // Drops the boxes of the first import, so that the indexes used below count from the start of
    // the second.
    s->host.boxes.clear();

    EntryRecord again = first;
    // Another key with the same document number: the question depends on the document, not on the
    // record's key in the file.
    again.SetInt("key", 2);
    EntryRecord next = Sale(0, 3, QStringLiteral("FV/2"));
    next.SetAmount("net0", 10).SetAmount("amount", 10);
    s->host.boxAnswers = {mb::IDOK, c.answer};  // the MP warning of format 0, then the question
    EXPECT_EQ(Import({again, next}, QStringLiteral("b.rvm")), c.committed);

    ASSERT_GE(s->host.boxes.size(), 2u);
    EXPECT_EQ(s->host.boxes[1].text,
              QStringLiteral("Dokument o numerze FV/1 już istnieje w systemie !\nCzy na pewno chcesz go dodać ?"));
    EXPECT_EQ(s->host.boxes[1].caption, QStringLiteral("Uwaga !"));
    EXPECT_EQ(s->host.boxes[1].flags, 0x33);
    EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rv_zapis where nr_dokumentu = 'FV/1'")).toInt(),
              c.entries);
    EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rv_zapis where nr_dokumentu = 'FV/2'")).toInt(),
              c.others);
  }
}

TEST_F(EntryImportTest, DuplicateNeedsTheSameContractorAndYear) {
  Start();
  Register(3, 1);
  EntryRecord first = Sale(0, 1, QStringLiteral("FV/1"));
  first.SetAmount("net0", 100).SetAmount("amount", 100);
  EntryRecord otherYear = first;
  otherYear.SetInt("key", 2).SetDate("entryDate", kEntry.addYears(1));
  EntryRecord otherContractor = first;
  // The tax number has to change along with the name. Contractors are looked up by number first,
  // so with the old number this record would be resolved to the first contractor and count as a
  // duplicate.
  otherContractor.SetInt("key", 3).Set("name", QStringLiteral("Ktoś inny")).Set("nip", QStringLiteral("111"));
  ASSERT_TRUE(Import({first, otherYear, otherContractor}));
  for (const auto& box : s->host.boxes) EXPECT_NE(box.flags, 0x33) << box.text.toStdString();
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 3);
}

// The correction comes before the document it names. Its update is put off until the records have
// been read, since run at once it would find no FV/9 row. The link is written to the corrected
// entry, which then names KOR/1, and not to the correction itself.
TEST_F(EntryImportTest, Format9CorrectionFindsACorrectionLaterInTheFile) {
  Start();
  Register(3, 1, 3);
  EntryRecord correction = Sale(9, 1, QStringLiteral("KOR/1"));
  correction.SetInt("docKind", 2).Set("correctedDoc", QStringLiteral("FV/9")).SetAmount("net0", -10);
  correction.SetAmount("amount", -10).SetInt("vatTypeCode", 3);
  EntryRecord corrected = Sale(9, 2, QStringLiteral("FV/9"));
  // The later document must be a correction too, because the put-off update matches just the rows
  // with the correction flag set.
  corrected.SetInt("docKind", 2).SetAmount("net0", -5).SetAmount("amount", -5).SetInt("vatTypeCode", 3);
  ASSERT_TRUE(Import({correction, corrected}));
  ExpectColumns(Entry(QStringLiteral("FV/9")), {{"nr_dokumentu_pierwotnego", QStringLiteral("KOR/1")}, {"korekta", 1}});
  ExpectColumns(Entry(QStringLiteral("KOR/1")), {{"nr_dokumentu_pierwotnego", Null}});
}

TEST_F(EntryImportTest, CorrectionUpdateIsQueuedForFormat9Only) {
  Start();
  s->host.entryFilePath = dir.filePath(QStringLiteral("q.rvm"));
  TKsiega ksiega(LedgerSession::kCompany);
  TEntry e;
  e.documentNumber = QStringLiteral("KOR/1");
  e.correctedDocument = QStringLiteral("FV/9");
  e.direction = 2;
  e.nip = QStringLiteral("725");
  e.correctionFlag = 1;
  // Three calls must leave a single statement: format 5 queues nothing, format 9 queues for an
  // entry with the correction flag, and the third call, with the flag at 0, adds nothing more.
  TLayout0to10(5).Deferred(ksiega, e);
  EXPECT_TRUE(ksiega.DeferredSQL.isEmpty());
  TLayout0to10(9).Deferred(ksiega, e);
  e.correctionFlag = 0;
  TLayout0to10(9).Deferred(ksiega, e);
  EXPECT_EQ(ksiega.DeferredSQL,
            QStringList{QStringLiteral(" update RV_ZAPIS set NR_DOKUMENTU_PIERWOTNEGO = 'KOR/1' where NR_DOKUMENTU = "
                                       "'FV/9' and ID_FIRMY = 7 and Kierunek = 2 and Korekta = 1 and "
                                       "Kontrahent_NIP = '725'")});
}

TEST_F(EntryImportTest, StoppedFileLeavesNoEntryButKeepsItsContractors) {
  Start();
  Register(3, 1);
  EntryRecord good = Sale(0, 1, QStringLiteral("OK/1"));
  good.SetAmount("net0", 100).SetAmount("amount", 100);
  EntryRecord bad = Sale(0, 2, QStringLiteral("ZLE/1"));
  // Raw writes over the formatted amount. The comma is not the decimal separator during the
  // import, so the conversion fails.
  bad.Set("name", QStringLiteral("Drugi")).Raw(225, QStringLiteral("       12,50"));
  // The answer 7 to the question whether to continue stops the run, where 6 in the tests below
  // goes on with the next record.
  s->host.continueAnswers = {7};
  EXPECT_FALSE(Import({good, bad}));
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
  EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja_zapisu")), 0);
  // The contractor of the first record outlasts the stop, although its entry is gone. The second
  // record's contractor is missing because the amount failed before the contractor was resolved.
  EXPECT_EQ(s->db.Column(QStringLiteral("select nazwa::text from kontrahent")),
            QVariantList{QStringLiteral("Hurtownia Łódź")});
  EXPECT_TRUE(s->host.ReportText().contains(QStringLiteral(" - krytyczny błąd konwersji (nr rekordu 2): ")))
      << s->host.ReportText().toStdString();
  EXPECT_EQ(s->host.report.last(), QStringLiteral("Konwersja została przerwana"));
  EXPECT_FALSE(s->dataModule.ADOConnection.InTransaction());
}

TEST_F(EntryImportTest, BadRecordsWriteNothingAndAreReportedUnderTheirKeys) {
  Start();
  Register(3, 1);
  // The keys start at 11, so that the numbers in the report can be told from positions in the
  // file. The second record must be reported as 12 and not as 2.
  EntryRecord good = Sale(0, 11, QStringLiteral("OK/1"));
  good.SetAmount("net0", 100).SetAmount("amount", 100);
  EntryRecord blank = Sale(0, 12, QStringLiteral("ZLE/1"));
  // An amount field of twelve blanks fails like a malformed number; it is not read as 0.
  blank.Raw(273, QString(12, QLatin1Char(' ')));
  EntryRecord comma = Sale(0, 13, QStringLiteral("ZLE/2"));
  comma.Raw(225, QStringLiteral("       12,50"));
  EntryRecord last = Sale(0, 14, QStringLiteral("OK/2"));
  last.SetAmount("net0", 10).SetAmount("amount", 10);
  // One answer for each bad record. A third question would show that a good record failed too.
  s->host.continueAnswers = {6, 6};
  EXPECT_TRUE(Import({good, blank, comma, last}));
  EXPECT_EQ(s->db.Column(QStringLiteral("select nr_dokumentu::text from rv_zapis order by id")),
            (QVariantList{QStringLiteral("OK/1"), QStringLiteral("OK/2")}));
  EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja_zapisu")), 4);
  const QString report = s->host.ReportText();
  EXPECT_TRUE(report.contains(QStringLiteral("(nr rekordu 12): "))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("(nr rekordu 13): "))) << report.toStdString();
  EXPECT_EQ(s->host.questions.size(), 2u);
  // Checked after failed conversions in particular, as those leave the reading code on another
  // path than a good record does.
  EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
}

TEST_F(EntryImportTest, FieldPastTheRecordEndFailsTheRecord) {
  Start();
  // A record of an unknown length is cut by format 0's layout: its remarks
  // run past its end.
  EntryRecord shortRecord(0, 250);
  // The key must come out as 42, without its leading zeros, to show that the error is reported
  // under the record's own key even though the rest of the record cannot be read.
  shortRecord.Raw(1, QStringLiteral("00000042")).Raw(225, QStringLiteral("        1.00"));
  s->host.continueAnswers = {6};
  // The run is committed although it holds no entry: a failed record that the user agrees to pass
  // over does not fail the file.
  EXPECT_TRUE(Import({shortRecord}));
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
  EXPECT_TRUE(s->host.ReportText().contains(QStringLiteral("(nr rekordu 42): "))) << s->host.ReportText().toStdString();
}

TEST_F(EntryImportTest, FailedKeyAllocationFailsTheRecord) {
  Start();
  Register(3, 1);
  // New entry keys come from this database function, so dropping it makes the allocation fail
  // while the reading of the record still succeeds.
  s->db.Exec(QStringLiteral("drop function RV_Max(integer)"));
  EntryRecord r = Sale(0, 1, QStringLiteral("FV/5"));
  r.SetAmount("net0", 100).SetAmount("amount", 100);
  s->host.continueAnswers = {7};
  EXPECT_FALSE(Import({r}));
  ASSERT_EQ(s->host.questions.size(), 1u);
  // The question's detail names the document number, which is what lets the user find the entry in
  // the source program.
  EXPECT_EQ(s->host.questions[0].detail, QStringLiteral("Błąd dodawania zapisu, numer dowodu księgowego FV/5"));
  EXPECT_TRUE(s->host.ReportText().contains(QStringLiteral("Błąd dodawania zapisu, numer dowodu księgowego FV/5")));
  EXPECT_TRUE(s->host.ReportText().contains(QStringLiteral(" - błąd konwersji")));
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
}

TEST_F(EntryImportTest, FailedKeyAllocationReturnsMinusOne) {
  Start();
  s->host.entryFilePath = dir.filePath(QStringLiteral("k.rvm"));
  // Built after the host has its file path and without a run, so that the return value of EntryKey
  // can be seen directly.
  TKsiega ksiega(LedgerSession::kCompany);
  s->db.Exec(QStringLiteral("drop function RV_Max(integer)"));
  TEntry e;
  e.documentNumber = QStringLiteral("FV/6");
  QString newKey = QStringLiteral("keep");
  // The failure is reported by -1 and not by an exception, and the caller's newKey must keep its
  // old value, or a key that was not allocated could be taken for a real one.
  EXPECT_EQ(ksiega.EntryKey(e, newKey, 13), -1);
  EXPECT_EQ(newKey, QStringLiteral("keep"));
  EXPECT_EQ(s->host.lastErrorDetail, QStringLiteral("Błąd dodawania zapisu, numer dowodu księgowego FV/6"));
}

TEST_F(EntryImportTest, CompanyWithoutLedgerKindIsRefused) {
  // Ledger kind 0 means that the company has not set one. The run must refuse before it creates a
  // category or opens a transaction, so nothing has to be undone.
  Start(0);
  EntryRecord r = Sale(0, 1, QStringLiteral("FV/1"));
  r.SetAmount("net0", 100).SetAmount("amount", 100);
  EXPECT_FALSE(Import({r}));
  // The message may come with other boxes, so the loop accepts it at any position but requires
  // text, caption and flags in the same box.
  bool shown = false;
  for (const auto& box : s->host.boxes)
    shown |= box.text == QStringLiteral("Wybrana firma nie ma ustalonego rodzaju ewidencji ") &&
             box.caption == QStringLiteral("Uwaga") && box.flags == 0x30;
  EXPECT_TRUE(shown);
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
  EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja")), 0);
  EXPECT_FALSE(s->dataModule.ADOConnection.InTransaction());
  // The two globals point at objects that live during a run. They must be null after a refusal
  // too, as later code would otherwise reach a destroyed object.
  EXPECT_EQ(CurrentKsiega, nullptr);
  EXPECT_EQ(CurrentKontrahent, nullptr);
}

TEST_F(EntryImportTest, ErrorEscapingTheLoopEndsTheTransaction) {
  Start();
  Register(3, 1);
  // A failing deferred statement is not caught by the file loop.
  s->db.Exec(QStringLiteral("alter table rv_zapis rename column nr_dokumentu_pierwotnego to inny"));
  EntryRecord r = Sale(9, 1, QStringLiteral("KOR/1"));
  r.SetInt("docKind", 2).SetAmount("net0", -10).SetAmount("amount", -10).SetInt("vatTypeCode", 3);
  const QString path = dir.filePath(QStringLiteral("x.rvm"));
  ASSERT_TRUE(WriteFileBytes(path, BuildEntryFile({r})));
  s->host.entryFilePath = path;
  // The exception must reach the caller, but not before the run has cleaned up: the transaction is
  // ended, the globals are null, the last report line says that the run was broken off, and no
  // entry remains.
  EXPECT_ANY_THROW(RunEntryImport(LedgerSession::kCompany, path));
  EXPECT_FALSE(s->dataModule.ADOConnection.InTransaction());
  EXPECT_EQ(CurrentKsiega, nullptr);
  EXPECT_EQ(CurrentKontrahent, nullptr);
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
  EXPECT_EQ(s->host.report.last(), QStringLiteral("Konwersja została przerwana"));
}

// The three ways a run ends, told apart by the outcome, and the moment the
// record bar is given before the last report line and box.
TEST_F(EntryImportTest, OutcomeAndProgressEnd) {
  // One good and one bad record serve for all three endings. 6 passes over the bad record and
  // commits, 7 stops the run, and ledger kind 0 refuses before a record is read, so its answer is
  // not used.
  struct Case {
    const char* name;
    int ledgerKind;
    int continueAnswer;
    TImportOutcome outcome;
    bool progressEnd, committed;
    const char* lastLine;
  } cases[] = {
      {"committed", 1, 6, TImportOutcome::Committed, true, true, "Konwersja zakończyła się pomyślnie"},
      {"stopped", 1, 7, TImportOutcome::Stopped, true, false, "Konwersja została przerwana"},
      {"refused", 0, 6, TImportOutcome::Refused, false, false, "   Plik "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.ledgerKind);
    Register(3, 1);
    EntryRecord good = Sale(0, 1, QStringLiteral("OK/1"));
    good.SetAmount("net0", 100).SetAmount("amount", 100);
    EntryRecord bad = Sale(0, 2, QStringLiteral("ZLE/1"));
    bad.Raw(225, QStringLiteral("       12,50"));
    const QString path = dir.filePath(QStringLiteral("o.rvm"));
    ASSERT_TRUE(WriteFileBytes(path, BuildEntryFile({good, bad})));
    s->host.entryFilePath = path;
    s->host.continueAnswers = {c.continueAnswer};
    // Filled beforehand so that the refused case has a last line to compare: it must still be this
    // one, which shows that a refusal adds nothing to the report.
    s->host.report = {QStringLiteral("   Plik ")};
    // Preset to Committed, so that the stopped and refused runs have to write their own outcome to
    // pass.
    TImportOutcome outcome = TImportOutcome::Committed;
    EXPECT_EQ(RunEntryImport(LedgerSession::kCompany, path, &outcome), c.committed);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(s->host.report.last(), QString::fromUtf8(c.lastLine)) << s->host.ReportText().toStdString();
    EXPECT_EQ(Count(QStringLiteral("rv_zapis")), c.committed ? 1 : 0);
    // A refused run has not shown the bar, so it must not end it either. The assertion also
    // protects the front() call below.
    ASSERT_EQ(s->host.progressEnds.size(), c.progressEnd ? 1u : 0u);
    if (c.progressEnd) {
      const FakeHost::ProgressEnd& end = s->host.progressEnds.front();
      EXPECT_EQ(end.committed, c.committed);
      // Before the run's own last line, and before the success box.
      EXPECT_EQ(end.reportLines, s->host.report.size() - 1);
      if (c.committed) {
        ASSERT_FALSE(s->host.boxes.empty());
        EXPECT_EQ(s->host.boxes.back().caption, QStringLiteral("Informacja"));
        EXPECT_EQ(end.boxes, qsizetype(s->host.boxes.size()) - 1);
      }
    }
  }
}

// A country symbol with an apostrophe is read back from the ledger and must
// not break the currency statements built from it.
TEST_F(EntryImportTest, CountrySymbolWithApostrophe) {
  Start();
  // The doubled apostrophe is SQL for a single one, so the stored symbol is P'L. The currencies
  // are deleted before the countries because their rows name a country.
  s->db.Exec(QStringLiteral("delete from waluty; delete from kraje; "
                            "insert into kraje (sym_kraju, nazwa) values ('P''L', 'Polska')"));
  EnsureCountryAndCurrency();
  EXPECT_EQ(s->dataModule.CountrySymbol, QStringLiteral("P'L"));
  EXPECT_EQ(s->dataModule.CurrencySymbol, QStringLiteral("PLN"));
  EXPECT_EQ(s->db.Column(QStringLiteral("select sym_kraju::text from waluty")), QVariantList{QStringLiteral("P'L")});
  s->db.Exec(QStringLiteral("update waluty set sym_waluty = 'ZL'"));
  // The second call finds a currency for this country and must take it over. A failed search would
  // add another PLN row, which the count of 1 rules out.
  EnsureCountryAndCurrency();
  EXPECT_EQ(s->dataModule.CurrencySymbol, QStringLiteral("ZL"));
  EXPECT_EQ(Count(QStringLiteral("waluty")), 1);
}

// Backslashes in a file's texts are ordinary characters, also in a ledger
// whose database turns standard_conforming_strings off for its sessions.
TEST_F(EntryImportTest, BackslashesInTextsAreStoredAsTheyAre) {
  struct Texts {
    const char *doc, *name, *address, *description, *remarks, *nip;
  };
  // What the ledger holds of a text: the converter writes an apostrophe as a
  // backtick.
  const auto stored = [](const char* text) { return QString::fromUtf8(text).replace(u'\'', u'`'); };
  // The endings matter most. Where a backslash escapes, one at the end of a text would swallow the
  // closing quote and join the next value to it, and a doubled one would shrink to one. In
  // O\'Brien the backslash stays and just the apostrophe changes, giving O\`Brien.
  const Texts texts[] = {
      {R"(FV/1\)", R"(Biuro \\ Serwis)", R"(\\server\share)", R"(O\'Brien)", R"(uwagi\)", "5000000007"},
      {R"(FV\2)", R"(Kowalski \)", R"(ul. \'Długa\' 1)", R"(a\\)", R"(\\)", "5000000015"},
      {R"(FV/3)", R"(\')", R"(\)", R"(\\'\)", R"(koniec \)", "5000000023"},
  };
  for (bool conforming : {true, false}) {
    SCOPED_TRACE(conforming ? "the server's default" : "standard_conforming_strings off for the database");
    Start();
    if (!conforming) {
      // PostgreSQL applies a database setting to new sessions alone, so the connection has to be
      // opened again before the import can meet it.
      s->db.Exec(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off").arg(s->db.Name()));
      ASSERT_TRUE(s->dataModule.Connect(QString(), QString()));
    }
    Register(3, 1);
    std::vector<EntryRecord> records;
    int key = 0;
    for (const Texts& t : texts)
      records.push_back(Sale(0, ++key, QString::fromUtf8(t.doc))
                            .Set("name", QString::fromUtf8(t.name))
                            .Set("address", QString::fromUtf8(t.address))
                            .Set("description", QString::fromUtf8(t.description))
                            .Set("remarks", QString::fromUtf8(t.remarks))
                            .Set("nip", QString::fromUtf8(t.nip)));
    ASSERT_TRUE(Import(records)) << s->host.ReportText().toStdString();
    const QVariantList rows =
        s->db.Column(QStringLiteral("select row_to_json(z)::text from rv_zapis z order by id"));
    ASSERT_EQ(rows.size(), std::size(texts));
    // The entries come back by id, which is the order of the records in the file, so the index
    // pairs each row with its texts.
    for (size_t i = 0; i < std::size(texts); ++i) {
      const Texts& t = texts[i];
      SCOPED_TRACE(t.doc);
      ExpectColumns(QJsonDocument::fromJson(rows[i].toString().toUtf8()).object().toVariantMap(),
                    {{"nr_dokumentu", stored(t.doc)},
                     {"kontrahent_nazwa", stored(t.name)},
                     {"kontrahent_adres", stored(t.address)},
                     {"opis_zdarzenia", stored(t.description)},
                     {"uwagi", stored(t.remarks)},
                     {"kontrahent_nip", stored(t.nip)}});
    }
    QVariantList names;
    // The contractor rows are written by other statements than the entries, so the names are
    // checked there as well. Three different tax numbers keep the three contractors apart.
    for (const Texts& t : texts) names << stored(t.name);
    EXPECT_EQ(s->db.Column(QStringLiteral("select nazwa::text from kontrahent order by id_kontrahenta")), names);
  }
}

TEST_F(EntryImportTest, EnsureCountryAndCurrency) {
  Start();
  // On an empty ledger one country and one currency must be created and their symbols passed to
  // the data module.
  s->db.Exec(QStringLiteral("delete from waluty; delete from kraje"));
  EnsureCountryAndCurrency();
  EXPECT_EQ(s->dataModule.CountrySymbol, QStringLiteral("PL"));
  EXPECT_EQ(s->dataModule.CurrencySymbol, QStringLiteral("PLN"));
  EXPECT_EQ(Count(QStringLiteral("kraje")), 1);
  EXPECT_EQ(Count(QStringLiteral("waluty")), 1);

  // Existing rows win over the defaults: although the symbols differ from PL and PLN, they are
  // taken over and no further row is added.
  s->db.Exec(QStringLiteral("delete from waluty; delete from kraje; "
                            "insert into kraje (sym_kraju, nazwa) values ('PO', 'Polska'); "
                            "insert into waluty (sym_waluty, sym_kraju, nazwa) values ('ZL', 'PO', 'złoty')"));
  EnsureCountryAndCurrency();
  EXPECT_EQ(s->dataModule.CountrySymbol, QStringLiteral("PO"));
  EXPECT_EQ(s->dataModule.CurrencySymbol, QStringLiteral("ZL"));
  EXPECT_EQ(Count(QStringLiteral("kraje")), 1);
  EXPECT_EQ(Count(QStringLiteral("waluty")), 1);
}

// A format-0 file of six records: record 3 one character short, and a NUL in
// record 5's contractor name. The short record fails under its key; the rest
// import unshifted, the NUL as the blank it pads with.
TEST_F(EntryImportTest, ShortRecordAndNulByteLoseNothingElse) {
  // The same file with both answers: 6 passes over the short record and commits the other five, 7
  // stops and leaves no entry.
  for (int answer : {6, 7}) {
    Start();
    Register(3, 1);
    // A file starts with one CR LF before its first record. BuildEntryFile writes it each time,
    // hence the mid(2) below when the records are joined by hand.
    QByteArray bytes("\r\n");
    for (int k = 1; k <= 6; ++k) {
      EntryRecord r = Sale(0, k, QStringLiteral("FV/%1").arg(k));
      r.SetAmount("net0", 100).SetAmount("vat0", 22).SetAmount("amount", 122);
      QByteArray record = BuildEntryFile({r}).mid(2);
      // Takes one byte out of the middle and leaves the CR LF in place, so the next record still
      // starts after a line end. Reading by fixed length alone would shift all later records by
      // one.
      if (k == 3) record.remove(100, 1);
      // The length is given because a QByteArray built from a plain literal would stop at the NUL.
      // Ten bytes replace ten, so this record keeps its full length.
      if (k == 5) record.replace(record.indexOf("Hurtownia "), 10, QByteArray("Hurtownia\0", 10));
      bytes += record;
    }
    const QString path = dir.filePath(QStringLiteral("Sprzedaz 03.rvm"));
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    s->host.entryFilePath = path;
    s->host.continueAnswers = {answer};
    EXPECT_EQ(RunEntryImport(LedgerSession::kCompany, path), answer == 6) << s->host.ReportText().toStdString();

    const QString report = s->host.ReportText();
    EXPECT_TRUE(report.contains(QStringLiteral("     Błąd: rekord 3 ma %1 znaków zamiast %2")
                                    .arg(RecordChars(0) - 1)
                                    .arg(RecordChars(0))))
        << report.toStdString();
    // A single question means that neither the NUL nor the record after the short one caused a
    // failure.
    ASSERT_EQ(s->host.questions.size(), 1u) << report.toStdString();
    if (answer == 7) {
      EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 0);
      continue;
    }
    EXPECT_EQ(s->db.Column(QStringLiteral("select nr_dokumentu from rv_zapis order by id")),
              (QVariantList{"FV/1", "FV/2", "FV/4", "FV/5", "FV/6"}));
    // A shift by one character would show in the dates first, as they are fixed-width fields near
    // the start of the record.
    EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rv_zapis where data_zapisu <> '2024-03-15'")).toInt(), 0);
    EXPECT_EQ(s->db.Column(QStringLiteral("select nazwa from kontrahent order by nazwa")),
              (QVariantList{"Hurtownia Łódź"}));
  }
}

// The category an import files its entries under is named after the entry
// file: everything after the last path separator, colons and backslashes
// being ordinary characters of a name here.
TEST_F(EntryImportTest, CategoryIsTheNameAfterTheLastSeparator) {
  // Cutting at a colon would leave "30.rvm" of the first name, and cutting at a backslash "b.rvm"
  // of the second, which is one backslash in the file's name. The whole name is expected in each
  // case.
  for (const QString& name : {QStringLiteral("time 12:30.rvm"), QStringLiteral("a\\b.rvm"), QStringLiteral("c:d.rvm")}) {
    Start();
    Register(3, 1);
    EntryRecord r = Sale(0, 1, QStringLiteral("FV/1"));
    r.SetAmount("net0", 100).SetAmount("vat0", 22).SetAmount("amount", 122);
    s->host.entryFilePath = dir.filePath(name);
    ASSERT_TRUE(Import({r}, name)) << s->host.ReportText().toStdString();
    EXPECT_EQ(s->db.Column(QStringLiteral("select nazwa from rv_klasyfikacja")), QVariantList{name});
  }
}

TEST_F(EntryImportTest, ImportFileTool) {
  // The tool is found relative to the test program, so it has to be built in the same tree. If it
  // is missing, the test fails with a hint instead of being passed over.
  const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools/importfile/importfile"));
  ASSERT_TRUE(QFileInfo::exists(tool)) << "build the importfile target: " << tool.toStdString();
  Start();
  Register(3, 1);
  EntryRecord good = Sale(2, 1, QStringLiteral("T/1"));
  good.SetAmount("net0", 100).SetAmount("amount", 100);
  EntryRecord bad = Sale(2, 2, QStringLiteral("T/2"));
  bad.Raw(225, QStringLiteral("        x.xx"));
  const QString okFile = dir.filePath(QStringLiteral("ok.rvm"));
  const QString badFile = dir.filePath(QStringLiteral("bad.rvm"));
  ASSERT_TRUE(WriteFileBytes(okFile, BuildEntryFile({good})));
  // The second file repeats the good record before the bad one, so an import that was stopped but
  // not rolled back could leave an additional row.
  ASSERT_TRUE(WriteFileBytes(badFile, BuildEntryFile({good, bad})));

  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    // Both output streams are joined, so the checks do not depend on which of them a message goes
    // to. They can be read completely because the process has been waited for.
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
  };
  const QStringList common = {QStringLiteral("--connection"), s->db.ConnectionString(), QStringLiteral("--company"),
                              QString::number(LedgerSession::kCompany)};
  auto [rc, out] = run(common + QStringList{okFile});
  EXPECT_EQ(rc, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Konwersja zakończyła się pomyślnie"))) << out.toStdString();
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 1) << out.toStdString();

  // With "no" the tool answers the question about continuing itself, so the bad record stops the
  // run. The exit code is 1 and the count stays at the one entry of the first call.
  std::tie(rc, out) = run(common + QStringList{QStringLiteral("--continue"), QStringLiteral("no"), badFile});
  EXPECT_EQ(rc, 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("(nr rekordu 2): "))) << out.toStdString();
  EXPECT_EQ(Count(QStringLiteral("rv_zapis")), 1);

  // A company that is not a number is an error in the arguments, kept apart by code 2 from a run
  // that started and was stopped.
  EXPECT_EQ(run({QStringLiteral("--company"), QStringLiteral("x"), okFile}).first, 2);
}

}  // namespace
