// Formats 12 and 14 imported end to end into a fresh ledger.
#include "formats/ImportFixture.h"

namespace {

// The class adds nothing to the fixture; gtest builds a new object for each test, so SetUp gives
// each one its own ledger and no entries carry over.
class Formats12and14 : public ImportFixture {};

// BaseRecord sets no country, so records start from "PL" here; a later Set("country", ...) on the
// returned record replaces it, which the FVK cases rely on.
EntryRecord Own(int format, int key) { return OwnContractor(format, key).Set("country", "PL"); }

// Each record fills a single slot, so the rate code and the columns it reaches depend on that slot
// alone: net1 with vat1 must give code 7, n7 = 10 and v7 = 1.
TEST_F(Formats12and14, RateColumnsLandOnTheSlotsOfTheDefaultRateOrder) {
  struct Case {
    const char* net;
    const char* vat;  // nullptr: a single net field
    const char* code;
    const char* netColumn;
    const char* vatColumn;  // nullptr: the slot has no VAT column
  };
  const std::vector<Case> cases = {
      {"net0", "vat0", "22", "n22", "v22"}, {"net1", "vat1", "7", "n7", "v7"},  {"net2", "vat2", "3", "n3", "v3"},
      {"net3", "vat3", "0", "n0", nullptr}, {"net4", "vat4", "12", "n12", "v12"}, {"net5", "vat5", "5", "n5n", "v5n"},
      {"net6", "vat6", "23", "n23", "v23"}, {"net7", "vat7", "8", "n8", "v8"},  {"net11", nullptr, "NP", "nnp", nullptr},
      {"net12", nullptr, "ZW", "nzw", nullptr},
  };
  // A file holds one format: each format's records are a file of their own.
  for (int format : {12, 14}) {
    std::vector<EntryRecord> records;
    for (size_t i = 0; i < cases.size(); ++i) {
      // Keys run from 1200 to 1209 and from 1400 to 1409, so records of the two files differ in
      // key and in the document number BaseRecord derives from it.
      EntryRecord r = BaseRecord(format, format * 100 + int(i));
      r.SetInt("column", 13).SetAmount(cases[i].net, 10);
      if (cases[i].vat) r.SetAmount(cases[i].vat, 1);
      records.push_back(r);
    }
    ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  }
  // Both files went into one ledger and rows come back in id order, so rows 0 to 9 are format 12
  // and rows 10 to 19 are format 14. Row 13 is therefore checked against cases[3], the net3 record
  // of format 14.
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2 * cases.size());
  for (size_t j = 0; j < rows.size(); ++j) {
    const Case& c = cases[j % cases.size()];
    // n5 and v5 must stay null even for net5, whose amounts go to n5n and v5n; only an RR document
    // fills the plain pair.
    Columns expected = {{"kod_stawki", c.code}, {c.netColumn, "10"}, {"wartosc_netto", "10"},
                        {"n5", "null"},        {"v5", "null"},     {"ndk", "null"}, {"bez_vat", "0"}};
    if (c.vatColumn) expected.push_back({c.vatColumn, "1"});
    // Slot 3's VAT counts in the sum though no column holds it.
    expected.push_back({"wartosc_vat", c.vat ? "1" : "0"});
    ExpectColumns(rows[j], expected, std::string("field ") + c.net + " of entry " + rows[j].at("id").toStdString());
  }
}

// The position of a letter in the rate order is the slot number, and the letter names the rate.
// With A and B swapped, net0 lands in the columns for 7 and net1 in those for 22.
TEST_F(Formats12and14, RateOrderPlacesTheColumns) {
  host->rateOrder = QStringLiteral("BACDEFGH");
  std::vector<EntryRecord> records;
  records.push_back(BaseRecord(12, 1).SetInt("column", 13).SetAmount("net0", 10).SetAmount("vat0", 1));
  records.push_back(BaseRecord(12, 2).SetInt("column", 13).SetAmount("net1", 20).SetAmount("vat1", 2));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  // The null checks matter as much as the amounts: they show that the value moved to the other
  // column and was not written to both.
  ExpectColumns(rows[0], {{"kod_stawki", "7"}, {"n7", "10"}, {"v7", "1"}, {"n22", "null"}});
  ExpectColumns(rows[1], {{"kod_stawki", "22"}, {"n22", "20"}, {"v22", "2"}, {"n7", "null"}});
}

// Only net0 is set, and its letter A is valid. The bad letter stands in the last place, so the
// record must fail even though no amount was set for that slot.
TEST_F(Formats12and14, RateOrderNamingNoSlotFailsTheRecord) {
  host->rateOrder = QStringLiteral("ABCDEFGZ");
  // The result of Import is left unchecked; the report and the empty entry table decide. The
  // number in the message is the record's key, here 5.
  Import(BaseRecord(12, 5).SetAmount("net0", 10));
  EXPECT_TRUE(host->ReportText().contains(QStringLiteral("krytyczny błąd konwersji (nr rekordu 5")))
      << host->ReportText().toStdString();
  EXPECT_TRUE(Entries().empty());
}

// net13 goes to ndk but takes no part in the net sum or in the choice of rate code. It does count
// as an amount when bez_vat is decided, so a record with net13 alone gets bez_vat 0.
TEST_F(Formats12and14, SlotThirteenCountsOnlyForTheNoVatFlag) {
  std::vector<EntryRecord> records;
  records.push_back(BaseRecord(12, 1).SetInt("column", 13).SetAmount("net13", 50));
  // Net4 is the one rate slot in use, so the code is 12 and not "*", and the sum is 30 and not 80.
  records.push_back(BaseRecord(12, 2).SetInt("column", 13).SetAmount("net13", 50).SetAmount("net4", 30));
  // Two rate slots in use give the code "*" for mixed rates, with a net sum of 10 + 10 = 20.
  records.push_back(BaseRecord(12, 3).SetInt("column", 13).SetAmount("net0", 10).SetAmount("net1", 10));
  // No slot holds anything, only the total amount: this is the one record here that must get
  // bez_vat 1.
  records.push_back(BaseRecord(12, 4).SetInt("column", 13).SetAmount("amount", 99));
  // VAT without a net amount still enters the VAT sum and keeps bez_vat at 0, but it gives no rate
  // code and leaves v3 null.
  records.push_back(BaseRecord(12, 5).SetInt("column", 13).SetAmount("vat2", 4));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 5u);
  ExpectColumns(rows[0], {{"kod_stawki", "*"}, {"wartosc_netto", "0"}, {"bez_vat", "0"}, {"ndk", "50"}});
  ExpectColumns(rows[1], {{"kod_stawki", "12"}, {"wartosc_netto", "30"}, {"ndk", "50"}, {"n12", "30"}});
  ExpectColumns(rows[2], {{"kod_stawki", "*"}, {"wartosc_netto", "20"}});
  ExpectColumns(rows[3], {{"kod_stawki", "*"}, {"bez_vat", "1"}, {"kwota_zapisu", "99"}, {"id_rejestru_vat", "0"}});
  ExpectColumns(rows[4], {{"kod_stawki", "*"}, {"bez_vat", "0"}, {"wartosc_vat", "4"}, {"v3", "null"}});
}

// The entry date is 2024-03-15 in all records but the third. A receipt date of 1999-12-31 or a
// blank issue date is replaced by it, while an entry date of 1999-12-31 is stored as it is.
TEST_F(Formats12and14, ReceiptAndIssueDatesFallBackToTheEntryDate) {
  std::vector<EntryRecord> records;
  records.push_back(BaseRecord(12, 1).SetDate("receiptDate", QDate(1999, 12, 31)));
  // Eight blanks at 26 wipe the issue date that BaseRecord wrote; the payment date and the VAT
  // date then follow the entry date too.
  records.push_back(BaseRecord(12, 2).Raw(26, QStringLiteral("        ")));
  records.push_back(BaseRecord(12, 3)
                        .SetDate("entryDate", QDate(1999, 12, 31))
                        .SetDate("receiptDate", QDate(2024, 1, 2))
                        .SetDate("issueDate", QDate(2024, 1, 1)));
  // Blanks at 525 wipe the income date. It has no fallback to the entry date and is stored as
  // 18991231.
  records.push_back(BaseRecord(12, 4).Raw(525, QStringLiteral("        ")));
  // The loop variable must be a reference, or the amounts would go into copies and the records
  // would be imported without them.
  for (EntryRecord& r : records) r.SetAmount("net0", 10);
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 4u);
  ExpectColumns(rows[0], {{"data_odbioru_faktury", "20240315"}, {"miesiac_odliczenia_vat", "20240315"},
                          {"data_wystawienia_faktury", "20240310"}, {"data_platnosci", "20240310"}});
  ExpectColumns(rows[1], {{"data_odbioru_faktury", "20240314"}, {"data_wystawienia_faktury", "20240315"},
                          {"data_platnosci", "20240315"}, {"data_naliczenia_vat", "20240315"}});
  ExpectColumns(rows[2], {{"data_zapisu", "19991231"}, {"data_odbioru_faktury", "20240102"},
                          {"data_wystawienia_faktury", "20240101"}});
  ExpectColumns(rows[3], {{"data_uzyskania_przychodu", "18991231"}});
  for (const auto& row : rows) ExpectColumns(row, {{"mp", "0"}, {"marza", "null"}, {"kierunek", "1"}});
}

// Ledger mode, ledger kind 1: the document-type code decides; without one the
// VAT-7 variant of the ledger column does.
TEST_F(Formats12and14, VatTypeFromTheDocumentTypeCode) {
  // The last four fields are the expected results; code, country and column are the input.
  struct Case {
    const char* code;
    const char* country;
    int column;
    const char* vatType;
    const char* triangular;
    int registerId;
    const char* eu;
  };
  // FVK is the code whose type follows the country: PL gives 1, DE gives 2 with the EU flag, US
  // gives 3. Codes are compared with case, so "fv" ends like the unknown "XYZ" with type 0. With
  // an empty code, column 7 gives type 1 and column 10 gives type 4 with the register of variant
  // 2.
  const std::vector<Case> cases = {
      {"FWV", "PL", 10, "7", "0", kRegisterVariant5, "0"}, {"FV", "PL", 7, "4", "0", kRegisterVariant1, "0"},
      {"FRR", "PL", 7, "4", "0", kRegisterVariant1, "0"},  {"SAD", "PL", 7, "4", "0", kRegisterVariant1, "0"},
      {"RA", "PL", 7, "0", "0", kRegisterVariant1, "0"},   {"WU", "PL", 10, "5", "0", kRegisterVariant5, "1"},
      {"WUT", "PL", 7, "5", "1", kRegisterVariant1, "1"},  {"WD", "PL", 7, "2", "0", kRegisterVariant1, "1"},
      {"WDT", "PL", 7, "2", "1", kRegisterVariant1, "1"},  {"FVK", "PL", 7, "1", "0", kRegisterVariant1, "0"},
      {"FVK", "DE", 7, "2", "0", kRegisterVariant1, "1"},  {"FVK", "US", 7, "3", "0", kRegisterVariant1, "0"},
      {"EXP", "PL", 7, "3", "0", kRegisterVariant1, "0"},  {"XYZ", "PL", 7, "0", "0", kRegisterVariant1, "0"},
      {"fv", "PL", 7, "0", "0", kRegisterVariant1, "0"},   {"", "PL", 7, "1", "0", kRegisterVariant1, "0"},
      {"", "PL", 10, "4", "0", kRegisterVariant2, "0"},
  };
  std::vector<EntryRecord> records;
  std::vector<Expected> expected;
  for (const Case& c : cases) {
    // The key is the record's position plus one. Each key brings its own contractor, so the EU
    // flag of one case can't show up on the contractor row of another.
    records.push_back(Own(14, int(records.size()) + 1)
                          .SetAmount("net0", 100)
                          .SetAmount("vat0", 23)
                          .SetInt("column", c.column)
                          .Set("docType", c.code)
                          .Set("country", c.country));
    // This list grows in step with records, because ImportAndExpect pairs them by index.
    expected.push_back({std::string("code '") + c.code + "' country " + c.country,
                        {{"typ_vat", c.vatType},
                         {"trojstronna", c.triangular},
                         {"id_rejestru_vat", QString::number(c.registerId)}},
                        {{"kontrahentue", c.eu}}});
  }
  ImportAndExpect(records, expected);
}

// FWV ignores net13 and keeps its rate columns. FVK stores net13 in ndk and empties the rate
// columns, but its totals keep what the slots held: 100 net and 23 VAT for the PL record.
TEST_F(Formats12and14, FwvAndFvkTreatSlotThirteenApart) {
  std::vector<EntryRecord> records;
  auto r = [](int key, const char* code, const char* country) {
    return Own(12, key).Set("docType", code).Set("country", country).SetAmount("net0", 100).SetAmount("vat0", 23);
  };
  records.push_back(r(1, "FWV", "PL").SetAmount("net13", 50).SetInt("column", 10));
  records.push_back(r(2, "FVK", "PL").SetAmount("net13", 50));
  records.push_back(r(3, "FVK", "DE").SetAmount("net13", 50).SetAmount("net3", 30));
  // These two records skip the lambda so that net3 is their only slot. Without net13 the 80 is
  // still there to move from n0 to n0e.
  records.push_back(Own(12, 4).Set("docType", "FVK").Set("country", "US").SetAmount("net3", 80));
  records.push_back(Own(12, 5).Set("docType", "EXP").SetAmount("net3", 80));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 5u);
  ExpectColumns(rows[0], {{"typ_vat", "7"}, {"ndk", "null"}, {"kod_stawki", "22"}, {"n22", "100"},
                          {"id_rejestru_vat", QString::number(kRegisterVariant5)}});
  ExpectColumns(rows[1], {{"typ_vat", "1"}, {"kod_stawki", "SPZ"}, {"n22", "null"}, {"v22", "null"}, {"ndk", "50"},
                          {"wartosc_netto", "100"}, {"wartosc_vat", "23"}});
  // Slots 0 to 12 are cleared before the 0E move, which then moves nothing.
  ExpectColumns(rows[2], {{"typ_vat", "2"}, {"kod_stawki", "0E"}, {"n0e", "null"}, {"n0", "null"}, {"n22", "null"},
                          {"ndk", "50"}, {"wartosc_netto", "130"}});
  ExpectColumns(rows[3], {{"typ_vat", "3"}, {"kod_stawki", "0E"}, {"n0e", "80"}, {"n0", "null"}});
  ExpectColumns(rows[4], {{"typ_vat", "3"}, {"kod_stawki", "0E"}, {"n0e", "80"}, {"n0", "null"}});
}

// With ledgerMode off, the selected variant replaces the outcome of the ledger-mode tests: EXP
// gives 4 and not 3, XYZ gives 4 and not 0, and FWV gives 5 and not 7.
TEST_F(Formats12and14, RegisterModeLetsTheVariantDecide) {
  host->ledgerMode = false;
  host->selectedRegisterId = kRegisterVariant2;
  host->selectedVatVariant = 2;
  host->selectedDocumentKind = 1;
  std::vector<EntryRecord> records;
  // The file's column 11 must not reach the entry: kolumna is 0, and the register is the selected
  // one.
  records.push_back(Own(12, 1).Set("docType", "EXP").SetInt("column", 11).SetAmount("net3", 80));
  records.push_back(Own(12, 2).Set("docType", "FWV").SetAmount("net0", 100).SetAmount("net13", 50));
  records.push_back(Own(12, 3).Set("docType", "XYZ").SetInt("column", 10).SetAmount("net0", 100));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  auto people = Contractors();
  ASSERT_EQ(rows.size(), 3u);
  // EXP: the variant "2" gives 4, nothing moves, and step 12 still empties n0.
  ExpectColumns(rows[0], {{"typ_vat", "4"}, {"n0", "null"}, {"n0e", "null"}, {"wartosc_netto", "80"},
                          {"id_rejestru_vat", QString::number(kRegisterVariant2)}, {"kolumna", "0"}});
  ExpectColumns(rows[1], {{"typ_vat", "5"}, {"ndk", "null"}});
  ExpectColumns(ContractorOf(people, rows[1]), {{"kontrahentue", "1"}});
  ExpectColumns(rows[2], {{"typ_vat", "4"}});
}

// The country field is empty, so "DE" has to come from the tax number. The prefix and the blank
// are then gone from the number in both the entry and the contractor row.
TEST_F(Formats12and14, EuEntryTakesTheCountryFromTheNipPrefix) {
  ASSERT_EQ(Import(Own(12, 1).Set("docType", "WU").Set("country", "").Set("nip", "DE 123456789").SetInt("column", 10)
                       .SetAmount("net0", 100)),
            1)
      << host->ReportText().toStdString();
  auto row = OnlyEntry();
  ExpectColumns(row, {{"typ_vat", "5"}, {"kontrahent_nip", "123456789"}});
  ExpectColumns(ContractorOf(Contractors(), row), {{"sym_kraju", "DE"}, {"nip", "123456789"}, {"kontrahentue", "1"}});
}

// Slot 5 normally fills n5n and v5n, as the FV record shows. For RR the same amounts end up in n5
// and v5 and the other pair is emptied, while the code stays 5 and the totals don't change.
TEST_F(Formats12and14, RrDocumentMovesTheFivePercentSlotIntoTheRrPair) {
  std::vector<EntryRecord> records;
  records.push_back(Own(12, 1).Set("docType", "RR").SetAmount("net5", 50).SetAmount("vat5", 2.5));
  records.push_back(Own(12, 2).Set("docType", "FV").SetAmount("net5", 50).SetAmount("vat5", 2.5));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  ExpectColumns(rows[0], {{"n5", "50"}, {"v5", "2.5"}, {"n5n", "null"}, {"v5n", "null"}, {"kod_stawki", "5"},
                          {"wartosc_netto", "50"}, {"wartosc_vat", "2.5"}});
  ExpectColumns(rows[1], {{"n5", "null"}, {"v5", "null"}, {"n5n", "50"}, {"v5n", "2.5"}});
}

TEST_F(Formats12and14, DocumentKindZeroIsACorrectionWhenSlotThirteenIsNegative) {
  std::vector<EntryRecord> records;
  // The negative amount is in net13 only, so a check limited to the rate slots would miss this
  // correction.
  records.push_back(Own(14, 1).SetInt("kind", 0).SetAmount("net13", -50));
  records.push_back(Own(14, 2).SetInt("kind", 2).Set("number", "K/1").SetAmount("net0", -10));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  ExpectColumns(rows[0], {{"korekta", "1"}, {"id_rejestru_vat", "0"}});
  ExpectColumns(rows[1], {{"korekta", "1"}, {"nr_dokumentu_pierwotnego", "null"}});
}

// Net0 is valid in each record, so the failure comes from the blanked amount field alone: blanks
// are an error there, not a zero.
TEST_F(Formats12and14, BlankAmountFieldsFailTheRecord) {
  struct Case {
    int pos;
    const char* what;
  };
  const std::vector<Case> cases = {{543, "net at 543"}, {417, "VAT of rate column 3"}, {489, "net at 489"}};
  for (size_t i = 0; i < cases.size(); ++i) {
    // The report is emptied for each case so that a message from the case before can't satisfy the
    // check.
    host->report.clear();
    const int key = 60 + int(i);
    Import(Own(12, key).SetAmount("net0", 10).Raw(cases[i].pos, QString(12, QLatin1Char(' '))));
    EXPECT_TRUE(host->ReportText().contains(QStringLiteral("krytyczny błąd konwersji (nr rekordu %1").arg(key)))
        << cases[i].what << ": " << host->ReportText().toStdString();
  }
  // Checked once after the loop: none of the three failed files may have left an entry behind.
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
