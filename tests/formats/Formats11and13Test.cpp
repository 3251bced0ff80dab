// Formats 11 and 13 imported end to end into a fresh ledger.
#include "formats/ImportFixture.h"

namespace {

class Formats11and13 : public ImportFixture {};

// Gives a fresh record by value, so a test can chain setters on it without changing another
// record.
EntryRecord Own(int format, int key) { return OwnContractor(format, key); }

TEST_F(Formats11and13, FourteenFixedSlotsReachTheirColumnsInBothFormats) {
  // The format number doubles as the record key, which keeps the two entries apart in the ledger.
  for (int format : {11, 13}) {
    EntryRecord r = BaseRecord(format, format);
    r.SetInt("column", 13);  // ledger kind 1, any other column: no VAT type
    const char* nets[] = {"net0", "net1", "net2",  "net3",  "net4",  "net5",  "net6",
                          "net7", "net8", "net9", "net10", "net11", "net12", "net13"};
    // Each slot gets its own value, 1 for net0 up to 14 for net13, so a swapped pair of columns
    // would show. Together they make 105.
    for (int s = 0; s < 14; ++s) r.SetAmount(nets[s], s + 1);
    // vat3 is left out because net3 goes to n0, which has no VAT column beside it here. The nine
    // VAT amounts add up to 5.1.
    r.SetAmount("vat0", 0.1).SetAmount("vat1", 0.2).SetAmount("vat2", 0.3).SetAmount("vat4", 0.5);
    r.SetAmount("vat5", 0.6).SetAmount("vat6", 0.7).SetAmount("vat7", 0.8).SetAmount("vat8", 0.9);
    // The 99 must not turn up in the totals: 105 net and 5.1 VAT make exactly the 110.1 expected
    // in wartosc.
    r.SetAmount("vat9", 1.0).SetAmount("unread417", 99);
    ASSERT_EQ(Import(r), 1) << host->ReportText().toStdString();
  }
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    // The slots do not map in numeric order: net0 lands in n22, net3 in n0 and net6 in n5n. With
    // more than one slot filled there is no single rate, so the rate code is "*".
    ExpectColumns(row, {{"n22", "1"},  {"v22", "0.1"}, {"n5", "2"},   {"v5", "0.2"},  {"n7", "3"},   {"v7", "0.3"},
                        {"n0", "4"},   {"n3", "5"},    {"v3", "0.5"}, {"n12", "6"},   {"v12", "0.6"}, {"n5n", "7"},
                        {"v5n", "0.7"}, {"n8", "8"},   {"v8", "0.8"}, {"n23", "9"},   {"v23", "0.9"}, {"n4", "10"},
                        {"v4", "1"},   {"n0e", "11"},  {"nnp", "12"}, {"nzw", "13"},  {"ndk", "14"},
                        {"wartosc_netto", "105"}, {"wartosc_vat", "5.1"}, {"kod_stawki", "*"}, {"bez_vat", "0"},
                        {"typ_vat", "0"}, {"wartosc", "110.1"}, {"pozostalo", "110.1"}},
                  "format " + row.at("id").toStdString());
  }
}

TEST_F(Formats11and13, EntryRowCarriesTheRecordsValues) {
  EntryRecord r = BaseRecord(11, 7);
  // The amount equals net plus VAT, 100 + 23 = 123, and the entry is expected with a nettobrutto
  // of 3.
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("amount", 123).SetInt("mp", 3).SetInt("deduction", 3);
  ASSERT_EQ(Import(r), 1) << host->ReportText().toStdString();
  // The dates of the record differ from one another, so a mix-up shows: entry on the 15th, receipt
  // on the 14th, income on the 12th, issue on the 10th and payment on the 24th. The receipt date
  // also fills miesiac_odliczenia_vat. The margin columns are null, as this record sets no sale
  // value.
  ExpectColumns(OnlyEntry(),
                {{"id_firmy", "1"},
                 {"opis_zdarzenia", "Sprzedaż towarów"},
                 {"id_rejestru_vat", QString::number(kRegisterVariant1)},
                 {"data_zapisu", "20240315"},
                 {"data_odbioru_faktury", "20240314"},
                 {"data_naliczenia_vat", "20240310"},  // direction 1: the issue date
                 {"data_wystawienia_faktury", "20240310"},
                 {"nr_dokumentu", "FV/7/2024"},
                 {"miesiac_odliczenia_vat", "20240314"},
                 {"kolumna", "7"},
                 {"nr_zapisu_ksiegi", "1"},
                 {"nr_zapisu_rejestru", "1"},
                 {"kod_stawki", "22"},
                 {"wartosc_netto", "100"},
                 {"wartosc_vat", "23"},
                 {"przeliczaj", "1"},
                 {"kwota_zapisu", "123"},
                 {"korekta", "0"},
                 {"odliczenie_vat", "0"},
                 {"nettobrutto", "3"},
                 {"uwagi", "uwagi"},
                 {"kontrahent_nip", "1234567890"},
                 {"kontrahent_nazwa", "Hurtownia Łąka"},
                 {"kontrahent_adres", "00-950 Warszawa, ul. Długa 5"},
                 {"id_samochodu", "0"},
                 {"data_uzyskania_przychodu", "20240312"},
                 {"zakup_paliwa", "0"},
                 {"tax_free", "0"},
                 {"typ_kontrahenta", "K"},
                 {"marza", "0"},
                 {"marzasprzedaz", "null"},
                 {"marzazakup", "null"},
                 {"sposob_ksiegowania_marzy", "null"},
                 {"wartosc", "123"},
                 {"pozostalo", "123"},
                 {"nie_rozliczaj", "1"},
                 {"data_platnosci", "20240324"},
                 {"kierunek", "1"},
                 {"mp", "3"},
                 {"wartosc_kolumny1", "123"},
                 {"typ_vat", "1"},
                 {"trojstronna", "0"},
                 {"nr_dokumentu_pierwotnego", "null"}});
  // A single entry also writes two classification rows, so the import touches more than the entry
  // table.
  EXPECT_EQ(db->Scalar(QStringLiteral("select count(*) from rv_klasyfikacja_zapisu")).toInt(), 2);
}

TEST_F(Formats11and13, RateCodeAndNoVatFlagFromTheSlots) {
  struct Case {
    std::vector<std::pair<const char*, double>> amounts;
    const char* code;
    const char* column;  // where the single net lands, or nullptr
    const char* noVat;
  };
  // The first fourteen cases fill one slot each and expect the code of that slot. net1 and net6
  // share the code "5" but land in different columns, n5 and n5n. Two filled slots, or a VAT
  // amount without a net, give "*". The no-VAT flag is 1 just where none of the slots holds an
  // amount, which includes the case with unread417 alone.
  const std::vector<Case> cases = {
      {{{"net0", 10}}, "22", "n22", "0"},   {{{"net1", 10}}, "5", "n5", "0"},
      {{{"net2", 10}}, "7", "n7", "0"},     {{{"net3", 10}}, "0", "n0", "0"},
      {{{"net4", 10}}, "3", "n3", "0"},     {{{"net5", 10}}, "12", "n12", "0"},
      {{{"net6", 10}}, "5", "n5n", "0"},    {{{"net7", 10}}, "8", "n8", "0"},
      {{{"net8", 10}}, "23", "n23", "0"},   {{{"net9", 10}}, "4", "n4", "0"},
      {{{"net10", 10}}, "0E", "n0e", "0"},  {{{"net11", 10}}, "NP", "nnp", "0"},
      {{{"net12", 10}}, "ZW", "nzw", "0"},  {{{"net13", 10}}, "SPZ", "ndk", "0"},
      {{{"net0", 10}, {"net13", 5}}, "*", nullptr, "0"},
      {{{"vat5", 5}}, "*", nullptr, "0"},  // a VAT amount alone
      {{{"unread417", 5}}, "*", nullptr, "1"},
      {{}, "*", nullptr, "1"},
  };
  std::vector<EntryRecord> records;
  // The cases go in as one batch and are matched by position below, so the entries must come back
  // in import order.
  for (size_t i = 0; i < cases.size(); ++i) {
    EntryRecord r = BaseRecord(11, int(i) + 1);
    // Column 13 keeps the VAT type out of the way. The amount of 77 matches no slot total, which
    // proves that kwota_zapisu comes from the record's own amount.
    r.SetInt("column", 13).SetAmount("amount", 77);
    for (const auto& [field, value] : cases[i].amounts) r.SetAmount(field, value);
    records.push_back(r);
  }
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  // Guards the indexing that follows, including the fixed rows 15 and 16.
  ASSERT_EQ(rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    Columns expected = {{"kod_stawki", cases[i].code}, {"bez_vat", cases[i].noVat}, {"kwota_zapisu", "77"}};
    // Cases without a single target column check the code, the flag and the amount alone.
    if (cases[i].column) expected.push_back({cases[i].column, "10"});
    ExpectColumns(rows[i], expected, "case " + std::to_string(i));
  }
  // The twelve characters at 417 belong to no slot.
  ExpectColumns(rows[16], {{"wartosc_netto", "0"}, {"wartosc_vat", "0"}});
  // Row 15 has a VAT amount of 5 in slot 5 and no net. The 5 counts in the VAT total, yet both
  // columns of the slot stay null.
  ExpectColumns(rows[15], {{"wartosc_vat", "5"}, {"n12", "null"}, {"v12", "null"}});
}

TEST_F(Formats11and13, DatesStandAsReadAndPaymentIsNotBeforeIssue) {
  struct Case {
    QDate entry, receipt, issue, payment;
    const char* expectedPayment;
  };
  // In the first case payment on 9 March precedes issue on the 10th and is raised to the 10th. One
  // day after issue, in the second case, it stays as read. The third case crosses the turn of the
  // year 2000, and its payment date is kept too.
  const std::vector<Case> cases = {
      {QDate(2024, 3, 15), QDate(2024, 3, 14), QDate(2024, 3, 10), QDate(2024, 3, 9), "20240310"},
      {QDate(2024, 3, 15), QDate(2024, 3, 14), QDate(2024, 3, 10), QDate(2024, 3, 11), "20240311"},
      {QDate(1999, 12, 31), QDate(1999, 12, 30), QDate(1999, 12, 20), QDate(2000, 1, 5), "20000105"},
  };
  std::vector<EntryRecord> records;
  for (size_t i = 0; i < cases.size(); ++i) {
    EntryRecord r = BaseRecord(11, int(i) + 1);
    r.SetDate("entryDate", cases[i].entry)
        .SetDate("receiptDate", cases[i].receipt)
        .SetDate("issueDate", cases[i].issue)
        .SetDate("paymentDate", cases[i].payment);
    records.push_back(r);
  }
  // Eight blanks overwrite the date field in place, so the rest of the record keeps its position.
  records.push_back(BaseRecord(11, 9).Raw(489, QStringLiteral("        ")));  // blank income date
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < cases.size(); ++i)
    ExpectColumns(rows[i],
                  {{"data_zapisu", cases[i].entry.toString("yyyyMMdd")},
                   {"data_odbioru_faktury", cases[i].receipt.toString("yyyyMMdd")},
                   {"miesiac_odliczenia_vat", cases[i].receipt.toString("yyyyMMdd")},
                   {"data_wystawienia_faktury", cases[i].issue.toString("yyyyMMdd")},
                   {"data_platnosci", cases[i].expectedPayment}},
                  "case " + std::to_string(i));
  // Row 3 is the extra record with the blank date. It is still imported, and the date is stored as
  // 18991231 and not as null.
  ExpectColumns(rows[3], {{"data_uzyskania_przychodu", "18991231"}});
}

TEST_F(Formats11and13, TypeSevenFlagClearsTheTriangularFlag) {
  struct Case {
    const char* type7;
    const char* triangular;
  };
  // Just the value "1" clears the flag; an empty field, "0" and "2" leave it set.
  const std::vector<Case> cases = {{"1", "0"}, {"", "1"}, {"0", "1"}, {"2", "1"}};
  std::vector<EntryRecord> records;
  for (size_t i = 0; i < cases.size(); ++i) {
    EntryRecord r = BaseRecord(11, int(i) + 1);
    // The triangular flag is 1 in all four records, so any difference in the result comes from the
    // type-7 field.
    r.SetAmount("net0", 10).SetInt("triangular", 1).Set("type7", cases[i].type7);
    records.push_back(r);
  }
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    ExpectColumns(rows[i], {{"trojstronna", cases[i].triangular}}, std::string("type-7 flag ") + cases[i].type7);
}

// Ledger mode, document kind 1: the VAT-type code decides; a code that counts
// as not given leaves it to the VAT-7 variant of the ledger column.
TEST_F(Formats11and13, VatTypeFromTheVatTypeCode) {
  struct Case {
    int code;
    const char* type7;
    int column;
    const char* vatType;
    int registerId;
    const char* eu;
  };
  // Code 1 gives type 7 with the type-7 flag and 4 without it. Codes 2 to 5 give 5, 1, 2 and 3,
  // and types 5 and 2 mark the contractor as EU. Codes 0, 6 and 9 count as not given, so the
  // column decides: 7 leads to type 1 and 10 to type 4. With code 6 the type-7 flag is set but has
  // no effect.
  const std::vector<Case> cases = {
      {1, "1", 10, "7", kRegisterVariant5, "0"}, {1, "", 10, "4", kRegisterVariant2, "0"},
      {2, "", 10, "5", kRegisterVariant5, "1"},  {3, "", 7, "1", kRegisterVariant1, "0"},
      {4, "", 7, "2", kRegisterVariant1, "1"},   {5, "", 7, "3", kRegisterVariant1, "0"},
      {0, "", 7, "1", kRegisterVariant1, "0"},   {0, "", 10, "4", kRegisterVariant2, "0"},
      {6, "1", 10, "4", kRegisterVariant2, "0"}, {9, "", 7, "1", kRegisterVariant1, "0"},
  };
  std::vector<EntryRecord> records;
  std::vector<Expected> expected;
  for (const Case& c : cases) {
    // Keys start at 1 and follow the size of the list, so they stay unique as cases are added.
    EntryRecord r = Own(11, int(records.size()) + 1);
    r.SetAmount("net0", 100).SetAmount("vat0", 23).SetInt("column", c.column);
    r.SetInt("vatTypeCode", c.code).Set("type7", c.type7);
    records.push_back(r);
    // The label comes first, then the columns expected in the entry and last those expected in its
    // contractor.
    expected.push_back({"code " + std::to_string(c.code) + " flag '" + c.type7 + "'",
                        {{"typ_vat", c.vatType}, {"id_rejestru_vat", QString::number(c.registerId)}},
                        {{"kontrahentue", c.eu}}});
  }
  ImportAndExpect(records, expected);
}

// Corrections (and documents of kind 0) are typed by their document symbol;
// in ledger mode a symbol outside the list gives 0.
TEST_F(Formats11and13, VatTypeFromTheDocumentSymbol) {
  struct Case {
    int kind;
    const char* symbol;
    const char* type7;
    const char* vatType;
    int registerId;  // kind 0 asks for registers of document kind 0: none
    const char* eu;
  };
  // Symbols are compared with their letter case, so "fz" is unknown and gives 0. The type-7 flag
  // turns FZ from 4 into 7 but does nothing for FZk. A final k can change the type: FR gives 4 and
  // FRk gives 5. Type 5 selects the register of variant 5, and the other corrections stay in that
  // of variant 2.
  const std::vector<Case> cases = {
      {2, "FV", "", "1", kRegisterVariant2, "0"},
      {2, "FVk", "", "1", kRegisterVariant2, "0"},
      {2, "RZ", "", "1", kRegisterVariant2, "0"},
      {2, "PR", "", "1", kRegisterVariant2, "0"},
      {2, "PRk", "", "1", kRegisterVariant2, "0"},
      {2, "DRS", "", "1", kRegisterVariant2, "0"},
      {2, "FW", "", "3", kRegisterVariant2, "0"},
      {2, "FZk", "1", "4", kRegisterVariant2, "0"},
      {2, "FZ", "1", "7", kRegisterVariant2, "0"},
      {2, "FZ", "", "4", kRegisterVariant2, "0"},
      {2, "fz", "1", "0", kRegisterVariant2, "0"},
      {2, "FR", "", "4", kRegisterVariant2, "0"},
      {2, "FRk", "", "5", kRegisterVariant5, "1"},
      {2, "FZUE", "", "5", kRegisterVariant5, "1"},
      {2, "FN", "", "5", kRegisterVariant5, "1"},
      {2, "FM", "", "1", kRegisterVariant2, "0"},
      {2, "FMk", "", "1", kRegisterVariant2, "0"},
      {2, "FUE", "", "2", kRegisterVariant2, "1"},
      {2, "XYZ", "", "0", kRegisterVariant2, "0"},
      {2, "", "", "0", kRegisterVariant2, "0"},
      {0, "FV", "", "1", 0, "0"},
  };
  std::vector<EntryRecord> records;
  std::vector<Expected> expected;
  for (const Case& c : cases) {
    EntryRecord r = Own(11, int(records.size()) + 1);
    // Column 10: variant "2" and deduction mode 1, so that a variant of 5
    // finds its register.
    r.SetAmount("net0", 100).SetAmount("vat0", 23).SetInt("kind", c.kind).SetInt("vatTypeCode", 3);
    // The VAT-type code of 3 set just before would give type 1 if it were used. Results such as 3,
    // 4 and 5 show that the symbol decides here and the code is ignored.
    r.SetInt("column", 10).Set("symbol", c.symbol).Set("type7", c.type7);
    records.push_back(r);
    expected.push_back({std::string("symbol '") + c.symbol + "' flag '" + c.type7 + "'",
                        {{"typ_vat", c.vatType}, {"id_rejestru_vat", QString::number(c.registerId)}},
                        {{"kontrahentue", c.eu}}});
  }
  ImportAndExpect(records, expected);
}

// In register mode the variant of the ledger column has the last word.
TEST_F(Formats11and13, RegisterModeLetsTheVariantDecide) {
  // These host values have to be in place before the import. With ledger mode off, the entries go
  // to the selected register, whatever their column would choose in ledger mode.
  host->ledgerMode = false;
  host->selectedRegisterId = kRegisterVariant2;
  host->selectedVatVariant = 2;
  host->selectedDocumentKind = 1;
  struct Case {
    int kind, code;
    const char* symbol;
    const char* type7;
    int column;
    const char* vatType;
  };
  // In the third case FZ with the flag stands for type 7, but column 7 has variant "1" and the
  // result is 1. In the fourth the unknown symbol gives 0, and the variant of column 10 makes it
  // 4.
  const std::vector<Case> cases = {
      {1, 1, "", "1", 7, "5"},   // the code's variant "5" turns 7 into 5
      {1, 1, "", "", 7, "1"},    // 4 from the code, then variant "1"
      {2, 0, "FZ", "1", 7, "1"}, {2, 0, "XYZ", "", 10, "4"}, {1, 3, "", "", 13, "1"},  // variant "0" keeps the code's
  };
  std::vector<EntryRecord> records;
  for (size_t i = 0; i < cases.size(); ++i) {
    EntryRecord r = Own(11, int(i) + 1);
    r.SetAmount("net0", 100).SetAmount("vat0", 23).SetInt("kind", cases[i].kind).SetInt("vatTypeCode", cases[i].code);
    r.Set("symbol", cases[i].symbol).Set("type7", cases[i].type7).SetInt("column", cases[i].column);
    records.push_back(r);
  }
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), cases.size());
  // The register id is the selected one for every case. The column and the correction flag are
  // stored as 0, even for the records of kind 2.
  for (size_t i = 0; i < cases.size(); ++i)
    ExpectColumns(rows[i],
                  {{"typ_vat", cases[i].vatType}, {"id_rejestru_vat", QString::number(kRegisterVariant2)},
                   {"kolumna", "0"}, {"korekta", "0"}},
                  "case " + std::to_string(i));
}

TEST_F(Formats11and13, ZeroEMoveUsesSlotTen) {
  std::vector<EntryRecord> records;
  // Code 5 gives type 3, for which the 0% net of slot 3 moves to n0e, the column of slot 10.
  records.push_back(Own(11, 1).SetInt("vatTypeCode", 5).SetAmount("net3", 80));
  // Slot 10 already holds 50, so nothing moves: 80 stays in n0, 50 in n0e, and two filled slots
  // give the code "*".
  records.push_back(Own(11, 2).SetInt("vatTypeCode", 5).SetAmount("net3", 80).SetAmount("net10", 50));
  // Type 2 has no 0% net to move, so 100 stays in n22 and n0e stays null, yet the rate code still
  // becomes "0E".
  records.push_back(Own(11, 3).SetInt("vatTypeCode", 4).SetAmount("net0", 100).SetAmount("vat0", 23));
  // Type 1 is the counterexample: the same 80 stays in n0 under the code "0".
  records.push_back(Own(11, 4).SetInt("vatTypeCode", 3).SetAmount("net3", 80));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 4u);
  ExpectColumns(rows[0], {{"typ_vat", "3"}, {"n0", "null"}, {"n0e", "80"}, {"kod_stawki", "0E"}, {"wartosc_netto", "80"}});
  ExpectColumns(rows[1], {{"typ_vat", "3"}, {"n0", "80"}, {"n0e", "50"}, {"kod_stawki", "*"}});
  ExpectColumns(rows[2], {{"typ_vat", "2"}, {"n22", "100"}, {"n0e", "null"}, {"kod_stawki", "0E"}});
  ExpectColumns(rows[3], {{"typ_vat", "1"}, {"n0", "80"}, {"n0e", "null"}, {"kod_stawki", "0"}});
}

TEST_F(Formats11and13, EuEntryTakesTheCountryFromTheNipPrefix) {
  std::vector<EntryRecord> records;
  // The symbol FUE makes this an EU entry, so "DE 123456789" is split into the country DE and the
  // bare number.
  records.push_back(Own(11, 1).SetInt("kind", 2).Set("symbol", "FUE").Set("nip", "DE 123456789").SetAmount("net0", 10));
  // A country given in the record wins over the prefix: AT is stored, while DE is still cut off
  // the number.
  records.push_back(Own(11, 2).SetInt("kind", 2).Set("symbol", "FUE").Set("nip", "DE 987654321").Set("country", "AT")
                        .Set("name", "Wiener GmbH").SetAmount("net0", 10));
  // FV is not an EU entry, so the number keeps its prefix and the contractor is stored under PL.
  records.push_back(Own(11, 3).SetInt("kind", 2).Set("symbol", "FV").Set("nip", "DE 555555555").Set("name", "Inland")
                        .SetAmount("net0", 10));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  auto people = Contractors();
  ASSERT_EQ(rows.size(), 3u);
  ExpectColumns(rows[0], {{"kontrahent_nip", "123456789"}});
  ExpectColumns(ContractorOf(people, rows[0]), {{"sym_kraju", "DE"}, {"nip", "123456789"}, {"kontrahentue", "1"}});
  ExpectColumns(ContractorOf(people, rows[1]), {{"sym_kraju", "AT"}, {"nip", "987654321"}});
  ExpectColumns(rows[2], {{"kontrahent_nip", "DE 555555555"}});
  ExpectColumns(ContractorOf(people, rows[2]), {{"sym_kraju", "PL"}, {"kontrahentue", "0"}});
}

// Net 900 and VAT 100 add up to the amount of 1000, so a figure of 900 in the entry shows that the
// margin rule has lowered it. The flag, sale and purchase are what the cases vary.
EntryRecord MarginRecord(int key, int flag, double sale, double purchase) {
  EntryRecord r = BaseRecord(11, key);
  r.SetAmount("net0", 900).SetAmount("vat0", 100).SetAmount("amount", 1000).SetInt("margin", flag);
  r.SetAmount("sale", sale).SetAmount("purchase", purchase);
  return r;
}

TEST_F(Formats11and13, MarginRuleByTheCompanysMarginMethod) {
  // The method belongs to the company and not to the record, so it has to be set before each
  // import. Three records go in under method 2 and the fourth under method 1.
  SetMarginMethod(2);
  ASSERT_EQ(Import({MarginRecord(1, 1, 1000, 800), MarginRecord(2, 0, 500, 800), MarginRecord(3, 0, 0, 300)}), 1)
      << host->ReportText().toStdString();
  SetMarginMethod(1);
  ASSERT_EQ(Import(MarginRecord(4, 1, 1000, 800)), 1) << host->ReportText().toStdString();
  // Read after both imports, so the fourth row is the one made under method 1.
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 4u);
  // The net-gross mark follows the amount as read (900 + 100 = 1000).
  ExpectColumns(rows[0], {{"kwota_zapisu", "900"}, {"wartosc", "900"}, {"pozostalo", "900"},
                          {"wartosc_kolumny1", "900"}, {"nettobrutto", "3"}, {"marza", "1"},
                          {"marzasprzedaz", "1000"}, {"marzazakup", "800"}, {"sposob_ksiegowania_marzy", "2"},
                          {"id_rejestru_vat", QString::number(kRegisterMargin)}},
                "flag 1, method 2");
  // Without the flag the amounts stay at 1000 and the entry keeps its ordinary register, but the
  // sale, the purchase and the method are still stored.
  ExpectColumns(rows[1], {{"kwota_zapisu", "1000"}, {"wartosc", "1000"}, {"wartosc_kolumny1", "1000"},
                          {"marza", "0"}, {"marzasprzedaz", "500"}, {"marzazakup", "800"},
                          {"sposob_ksiegowania_marzy", "2"}, {"id_rejestru_vat", QString::number(kRegisterVariant1)}},
                "flag 0, method 2");
  // A sale of 0 leaves all three margin columns null, even though the purchase is 300.
  ExpectColumns(rows[2], {{"marzasprzedaz", "null"}, {"marzazakup", "null"}, {"sposob_ksiegowania_marzy", "null"}},
                "no sale value");
  // Method 1 lowers kwota_zapisu and wartosc_kolumny1 to 900 but leaves wartosc and pozostalo at
  // 1000, where method 2 lowers all four.
  ExpectColumns(rows[3], {{"kwota_zapisu", "900"}, {"wartosc_kolumny1", "900"}, {"wartosc", "1000"},
                          {"pozostalo", "1000"}, {"sposob_ksiegowania_marzy", "1"}},
                "flag 1, method 1");
}

TEST_F(Formats11and13, DocumentKindZeroIsACorrectionWhenAnySlotIsNegative) {
  std::vector<EntryRecord> records;
  // The sign alone tells the two records apart: -50 in slot 13 makes a correction, 50 does not.
  records.push_back(Own(11, 1).SetInt("kind", 0).SetAmount("net13", -50));
  records.push_back(Own(11, 2).SetInt("kind", 0).SetAmount("net13", 50));
  ASSERT_EQ(Import(records), 1) << host->ReportText().toStdString();
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  // Kind 0 asks for registers of document kind 0, which none is.
  ExpectColumns(rows[0], {{"korekta", "1"}, {"id_rejestru_vat", "0"}});
  ExpectColumns(rows[1], {{"korekta", "0"}});
  // The missing register is told in the report under the document's number, while the import as a
  // whole still returns 1.
  EXPECT_TRUE(host->ReportText().contains(QStringLiteral("wg dokumentu FV/1/2024")));
}

TEST_F(Formats11and13, CorrectionQueuesNoUpdateOfTheCorrectedDocument) {
  // The record names its own number, K/1, as the document it corrects. An update looking for that
  // number would hit this very row, so the null in nr_dokumentu_pierwotnego shows that none was
  // made.
  ASSERT_EQ(Import(Own(13, 1).SetInt("kind", 2).Set("symbol", "FV").Set("number", "K/1").Set("corrected", "K/1")
                       .SetAmount("net0", -10)),
            1)
      << host->ReportText().toStdString();
  ExpectColumns(OnlyEntry(), {{"korekta", "1"}, {"nr_dokumentu_pierwotnego", "null"}});
}

TEST_F(Formats11and13, MalformedAmountFailsTheRecordUnderItsOwnKey) {
  // Queued before the import starts, so that the failed record does not end the run and the second
  // one is still reached.
  host->continueAnswers = {6};
  std::vector<EntryRecord> records;
  // The text keeps the width of twelve characters, so the fields after it stay in place and the
  // decimal comma is what spoils the amount.
  records.push_back(Own(11, 42).Raw(678, QStringLiteral("       12,50")));
  records.push_back(Own(11, 43).SetAmount("net0", 10));
  Import(records);
  // The report must name the record's key, 42, and not its position in the file, which is 1.
  EXPECT_TRUE(host->ReportText().contains(QStringLiteral("krytyczny błąd konwersji (nr rekordu 42")))
      << host->ReportText().toStdString();
  // The failed record leaves no entry behind, and the one after it is stored as usual.
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 1u);
  ExpectColumns(rows[0], {{"nr_dokumentu", "FV/43/2024"}});
}

}  // namespace
