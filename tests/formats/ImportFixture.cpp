/*
 * Builds the ledger, fake host and data module the format tests run against, imports their records
 * and reads the results back as text. SetUp fills the base tables and points the global DataM at
 * the fixture's own module, which the import then uses; TearDown undoes this. Import can be called
 * repeatedly in one test, and its entries add up in the same ledger. Rows turns table rows into
 * maps with lower-case names, which ExpectColumns and ContractorOf then search.
 */
#include "formats/ImportFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "import/Convert.h"
#include "import/ImportRun.h"

// The order matters: the connection string comes from db, and the host must exist before Connect,
// whose failure message reads its report. A failed ASSERT here makes gtest skip the test body, but
// TearDown still runs.
void ImportFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  db = std::make_unique<TestLedger>(QStringLiteral("formats"));
  db->Exec(QStringLiteral(
      "insert into firma (id_firmy, nazwa, nazwa_pelna, rv_id_rodzaju, Rovel, RV_SPOSOB_KSIEGOWANIA_MARZY) "
      "values (1, 'Firma', 'Firma sp. z o.o.', 1, 1, 0)"));
  // Only DE has KRAJUE 1, which lets tests tell an EU country from PL and US.
  db->Exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA, KRAJUE) values "
                          "('PL', 'Polska', 0), ('DE', 'Niemcy', 1), ('US', 'Stany Zjednoczone', 0)"));
  db->Exec(QStringLiteral("insert into waluty (SYM_WALUTY, SYM_KRAJU, NAZWA) values ('PLN', 'PL', 'złoty')"));
  // The ids 11, 12, 15 and 21 are repeated as kRegister constants in the header; change both
  // together.
  db->Exec(QStringLiteral(
      "insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, "
      "PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA) values "
      "(11, 'Sprzedaż', 1, 3, 0, 1, 7, 7), (12, 'Zakup', 1, 3, 0, 2, 7, 7), "
      "(15, 'Import usług', 1, 3, 0, 5, 7, 7), (21, 'Sprzedaż marża', 1, 3, 1, 1, 7, 7)"));

  host = std::make_unique<FakeHost>();
  data = std::make_unique<TDataM>();
  DataM = data.get();
  // The flag and the connection string have to be set before Connect, which gets empty arguments
  // here.
  DataM->UseGivenConnectionString = true;
  DataM->ConnectionStringParam = db->ConnectionString();
  ASSERT_TRUE(DataM->Connect(QString(), QString())) << host->ReportText().toStdString();
  DataM->CountrySymbol = QStringLiteral("PL");
  DataM->CurrencySymbol = QStringLiteral("PLN");

  // These are globals, so they are set again for each test and a value left by an earlier one
  // can't change the outcome.
  ContinueOnConversionError = false;
  ContinueOnFileError = false;
  LumpSumRateIndex = 0;
}

void ImportFixture::TearDown() {
  // DataM is cleared before its object goes, and only if it still points to this fixture's module.
  // The ledger is released last, after the module connected to it.
  if (DataM == data.get()) DataM = nullptr;
  data.reset();
  host.reset();
  db.reset();
}

void ImportFixture::SetMarginMethod(int method) {
  db->Exec(QStringLiteral("update firma set RV_SPOSOB_KSIEGOWANIA_MARZY = %1 where id_firmy = 1").arg(method));
}

int ImportFixture::Import(const std::vector<EntryRecord>& records) {
  const QString path = dir.filePath(QStringLiteral("zapisy.rvm"));
  // ASSERT can't be used in a function that returns a value, so a failed write throws, which gtest
  // reports as a test failure. The same path is overwritten at each call.
  if (!WriteFileBytes(path, BuildEntryFile(records))) throw std::runtime_error("cannot write the entry file");
  host->entryFilePath = path;
  return RunEntryImport(kCompany, path) ? 1 : -1;
}

std::vector<std::map<QString, QString>> ImportFixture::Rows(const QString& table, const QString& key) const {
  static const QRegularExpression timestamp(QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d)T"));
  std::vector<std::map<QString, QString>> out;
  // Table and key go into the SQL as plain text, so they must be fixed names as in the callers
  // here.
  for (const QVariant& v : db->Column(QStringLiteral("select row_to_json(t)::text from %1 t order by t.%2").arg(table, key))) {
    const QJsonObject o = QJsonDocument::fromJson(v.toString().toUtf8()).object();
    std::map<QString, QString> row;
    for (auto it = o.begin(); it != o.end(); ++it) {
      const QJsonValue& x = it.value();
      QString text;
      if (x.isNull()) {
        text = QStringLiteral("null");
      } else if (x.isDouble()) {
        // Fifteen significant digits drop trailing zeros: 2.50 becomes "2.5" and 100.00 becomes
        // "100".
        text = QString::number(x.toDouble(), 'g', 15);
      } else {
        // A JSON boolean would come out as empty text, since toString yields text only for
        // strings.
        text = x.toString();
        // Only values with a "T" after the date are shortened: "2024-03-15T00:00:00" becomes
        // "20240315" and the time of day is lost.
        const auto m = timestamp.match(text);
        if (m.hasMatch()) text = m.captured(1) + m.captured(2) + m.captured(3);
      }
      row[it.key().toLower()] = text;
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<std::map<QString, QString>> ImportFixture::Entries() const { return Rows(QStringLiteral("rv_zapis"), QStringLiteral("id")); }

std::map<QString, QString> ImportFixture::OnlyEntry() const {
  auto rows = Entries();
  // The empty map returned on failure makes a following ExpectColumns report "no row" instead of
  // reading a wrong entry.
  if (rows.size() != 1) {
    ADD_FAILURE() << "expected one entry, found " << rows.size() << "; report:\n" << host->ReportText().toStdString();
    return {};
  }
  return rows.front();
}

std::vector<std::map<QString, QString>> ImportFixture::Contractors() const {
  return Rows(QStringLiteral("kontrahent"), QStringLiteral("id_kontrahenta"));
}

EntryRecord BaseRecord(int format, int key) {
  EntryRecord r(format);
  // The four dates differ, so a test can see from the stored value which field it came from. Name
  // and nip are the same in each record, so several of them share one contractor.
  r.SetInt("key", key)
      .SetDate("entryDate", QDate(2024, 3, 15))
      .SetDate("receiptDate", QDate(2024, 3, 14))
      .SetDate("issueDate", QDate(2024, 3, 10))
      .SetDate("incomeDate", QDate(2024, 3, 12))
      .Set("number", QStringLiteral("FV/%1/2024").arg(key))
      .Set("name", QStringLiteral("Hurtownia Łąka"))
      .Set("address", QStringLiteral("00-950 Warszawa, ul. Długa 5"))
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .Set("remarks", QStringLiteral("uwagi"))
      .Set("nip", QStringLiteral("1234567890"))
      .SetInt("column", 7)
      .SetInt("kind", 1)
      .SetAmount("amount", 123.0);
  if (format == 11 || format == 13) r.SetDate("paymentDate", QDate(2024, 3, 24));
  return r;
}

void ExpectColumns(const std::map<QString, QString>& row, const Columns& expected, const std::string& context) {
  if (row.empty()) {
    ADD_FAILURE() << context << ": no row";
    return;
  }
  for (const auto& [name, value] : expected) {
    auto it = row.find(QString::fromLatin1(name).toLower());
    if (it == row.end()) {
      ADD_FAILURE() << context << ": no column " << name;
      // A missing column doesn't end the loop, so one run shows all the mismatches of a row.
      continue;
    }
    EXPECT_EQ(it->second.toStdString(), value.toStdString()) << context << ": column " << name;
  }
}

std::map<QString, QString> ContractorOf(const std::vector<std::map<QString, QString>>& contractors,
                                        const std::map<QString, QString>& entry) {
  auto key = entry.find(QStringLiteral("id_kontrahenta"));
  if (key != entry.end())
    for (const auto& c : contractors)
      if (c.at(QStringLiteral("id_kontrahenta")) == key->second) return c;
  ADD_FAILURE() << "no contractor row for the entry";
  return {};
}

void ImportFixture::ImportAndExpect(const std::vector<EntryRecord>& records, const std::vector<Expected>& expected) {
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  const auto rows = Entries();
  const auto people = Contractors();
  // The sizes must agree before the loop indexes rows by the position of the expectation.
  ASSERT_EQ(rows.size(), expected.size()) << host->ReportText().toStdString();
  for (size_t i = 0; i < expected.size(); ++i) {
    ExpectColumns(rows[i], expected[i].entry, expected[i].context);
    if (!expected[i].contractor.empty())
      ExpectColumns(ContractorOf(people, rows[i]), expected[i].contractor, expected[i].context);
  }
}

EntryRecord OwnContractor(int format, int key) {
  EntryRecord r = BaseRecord(format, key);
  // Key 3 gives nip 5250000003. The number has ten digits, so the key survives the cut to ten
  // digits and contractors differ by number as well as by name.
  r.Set("name", QStringLiteral("Kontrahent %1").arg(key)).Set("nip", QString::number(5250000000LL + key));
  return r;
}
