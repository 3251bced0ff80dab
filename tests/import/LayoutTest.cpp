// Reading the records of formats 0 to 10: field positions, slot placement,
// rate order, date fallbacks, sums and rate codes, and the VAT type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "import/EntryConverter.h"
#include "platform/Errors.h"

namespace {

using LayoutTest = EntryConverterTest;

// Compares the text of the names in the format's field table, since two equal string literals need
// not share an address. Tests ask it before setting a field, so that one loop can serve formats
// that carry different fields.
bool Has(int format, const char* field) {
  for (const LayoutField& f : LayoutFields(format))
    if (std::strcmp(f.name, field) == 0) return true;
  return false;
}

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Writes the shared fields through each format's own layout and reads them back, so a field
// misplaced in one format fails under that format's trace. Some values are not plain copies of
// what was written: the VAT month, the apostrophe in the address and the correction flag.
TEST_F(LayoutTest, CommonFieldsOfEveryFormat) {
  for (int format = 0; format <= 10; ++format) {
    SCOPED_TRACE(format);
    // Format 4's name is 100 characters; the tail shows whether it was cut.
    const QString name = QString(60, QLatin1Char('N')) + QString(format == 4 ? 40 : 10, QLatin1Char('M'));
    EntryRecord r(format);
    r.SetInt("key", 12345678)
        .SetDate("entryDate", D(2024, 3, 5))
        .SetDate("receiptDate", D(2024, 3, 4))
        .SetDate("issueDate", D(2024, 3, 1))
        .Set("docNumber", QStringLiteral("FV/1/2024"))
        .Set("name", name)
        .Set("address", QStringLiteral("ul. O'Neila 5"))
        .Set("description", QStringLiteral("Sprzedaż towarów"))
        .SetInt("column", 7)
        .SetAmount("amount", 1234.56)
        .Set("remarks", QStringLiteral("uwagi"))
        .SetInt("docKind", 2)
        .Set("nip", QStringLiteral("123-456-78-90"))
        .SetInt("deduction", 3);
    // The key leaves Read through its own parameter and as text, not as a part of the entry. The
    // number 12345678 must come back as the same eight digits without padding.
    QString key;
    const TEntry e = Read(r, &key);
    EXPECT_EQ(key, QStringLiteral("12345678"));
    EXPECT_EQ(e.entryDate, D(2024, 3, 5));
    EXPECT_EQ(e.receiptDate, D(2024, 3, 4));
    EXPECT_EQ(e.issueDate, D(2024, 3, 1));
    // The VAT month has no field set here. It follows the receipt date, 4 March, and not the entry
    // date, 5 March.
    EXPECT_EQ(e.vatMonthDate, D(2024, 3, 4));
    EXPECT_EQ(e.documentNumber, QStringLiteral("FV/1/2024"));
    EXPECT_EQ(e.contractorName, name);
    // Reading turns an apostrophe into a backtick, so the text differs from what was written in
    // this one character.
    EXPECT_EQ(e.contractorAddress, QStringLiteral("ul. O`Neila 5"));
    EXPECT_EQ(e.description, QStringLiteral("Sprzedaż towarów"));
    EXPECT_EQ(e.ledgerColumn, 7);
    EXPECT_DOUBLE_EQ(e.amount, 1234.56);
    EXPECT_EQ(e.remarks, QStringLiteral("uwagi"));
    // The document kind 2 in the record comes out as correction flag 1; the two numbers are not
    // the same scale.
    EXPECT_EQ(e.correctionFlag, 1);
    EXPECT_EQ(e.nip, QStringLiteral("123-456-78-90"));
    EXPECT_EQ(e.deductionMode, 3);  // step 4 maps it
    // Reading leaves the register id at 0.
    EXPECT_EQ(e.registerId, 0);
  }
}

// Every amount field of a format set to its own value, with the default
// rate order: which slot it lands on.
TEST_F(LayoutTest, AmountsLandOnTheirSlots) {
  // One amount field and the slot it must land on. The flag says which of the entry's two arrays
  // holds it: vat when true, net when false.
  struct Place {
    const char* field;
    int slot;
    bool vat;
  };
  // Formats 0 to 8 share six net and VAT pairs on slots 0 to 5, followed by net amounts without
  // VAT. Only format 0 lacks net8, so it yields 14 places and the others 15.
  auto formats0to8 = [](int format) {
    std::vector<Place> p;
    static const char* nets[] = {"net0", "net1", "net2", "net3", "net4", "net5"};
    static const char* vats[] = {"vat0", "vat1", "vat2", "vat3", "vat4", "vat5"};
    for (int i = 0; i < 6; ++i) {
      p.push_back({nets[i], i, false});
      p.push_back({vats[i], i, true});
    }
    p.push_back({"net0E", 6, false});
    p.push_back({"netZW", 7, false});
    if (format != 0) p.push_back({"net8", 8, false});
    return p;
  };
  // Format 9 has ten full pairs, which pushes the three amounts without VAT up to slots 10 to 12.
  // Here net0E is on slot 10, while formats 0 to 8 have it on slot 6.
  const std::vector<Place> format9 = {
      {"net0", 0, false}, {"vat0", 0, true},  {"net1", 1, false}, {"vat1", 1, true},   {"net2", 2, false},
      {"vat2", 2, true},  {"net3", 3, false}, {"vat3", 3, true},  {"net4", 4, false},  {"vat4", 4, true},
      {"net5", 5, false}, {"vat5", 5, true},  {"net6", 6, false}, {"vat6", 6, true},   {"net7", 7, false},
      {"vat7", 7, true},  {"net8", 8, false}, {"vat8", 8, true},  {"net9", 9, false},  {"vat9", 9, true},
      {"net0E", 10, false}, {"netNP", 11, false}, {"netZW", 12, false},
  };
  // Format 10 has eight full pairs, then net8 and net9 without VAT on slots 8 and 9.
  const std::vector<Place> format10 = {
      {"net0", 0, false}, {"vat0", 0, true}, {"net1", 1, false}, {"vat1", 1, true}, {"net2", 2, false},
      {"vat2", 2, true},  {"net3", 3, false}, {"vat3", 3, true}, {"net4", 4, false}, {"vat4", 4, true},
      {"net5", 5, false}, {"vat5", 5, true}, {"net6", 6, false}, {"vat6", 6, true}, {"net7", 7, false},
      {"vat7", 7, true},  {"net8", 8, false}, {"net9", 9, false},
  };

  for (int format = 0; format <= 10; ++format) {
    SCOPED_TRACE(format);
    const std::vector<Place> places = format == 9 ? format9 : format == 10 ? format10 : formats0to8(format);
    EntryRecord r(format);
    // Both arrays start at zero, so a slot that no field of the format names is expected to stay
    // empty.
    double expectNet[TEntry::kSlots] = {}, expectVat[TEntry::kSlots] = {};
    for (size_t i = 0; i < places.size(); ++i) {
      // Each field gets a value of its own: the first 100.25, the second 101.25, and so on. Two
      // swapped fields therefore cannot cancel out, and the number in a failure tells which field
      // went astray.
      const double v = 100 + static_cast<double>(i) + 0.25;
      r.SetAmount(places[i].field, v);
      (places[i].vat ? expectVat : expectNet)[places[i].slot] = v;
    }
    const TEntry e = Read(r);
    // The loop runs over all slots and not just the filled ones, so an amount written a second
    // time to a wrong slot is caught too.
    for (int s = 0; s < TEntry::kSlots; ++s) {
      EXPECT_DOUBLE_EQ(e.net[s], expectNet[s]) << "net of slot " << s;
      EXPECT_DOUBLE_EQ(e.vat[s], expectVat[s]) << "VAT of slot " << s;
    }
  }
}

// Gives each format the optional fields it carries and checks the whole set of results. A row thus
// covers both the fields that are read and the defaults left for those the format lacks.
TEST_F(LayoutTest, FurtherFieldsAndPaymentDateByFormat) {
  struct Expect {
    int format;
    QDate payment;
    const char* mp;
    const char* docType;
    const char* country;
    int vatTypeCode;
    int triangular;
  };
  const QDate issue = D(2024, 3, 1);
  // Formats 2, 4, 5, 8 and 9 have a payment date, 20 March. Formats 3, 6 and 7 reckon it as the
  // issue date plus 14 days, 1 March to 15 March. Formats 0, 1 and 10 have neither and take the
  // issue date. In the other columns "0", an empty text, -1 and 0 are the values for a field that
  // is not there.
  const Expect cases[] = {
      {0, issue, "0", "", "", -1, 0},
      {1, issue, "0", "", "", -1, 0},
      {2, D(2024, 3, 20), "1", "", "", -1, 0},
      {3, D(2024, 3, 15), "1", "", "", -1, 0},
      {4, D(2024, 3, 20), "1", "", "", -1, 0},
      {5, D(2024, 3, 20), "1", "", "", 4, 1},
      {6, D(2024, 3, 15), "1", "WDT", "", -1, 0},
      {7, D(2024, 3, 15), "1", "WDT", "DE", -1, 0},
      {8, D(2024, 3, 20), "1", "", "DE", 4, 1},
      {9, D(2024, 3, 20), "1", "", "DE", 4, 1},
      {10, issue, "0", "WDT", "DE", -1, 0},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.format);
    EntryRecord r(c.format);
    r.SetDate("entryDate", D(2024, 3, 5)).SetDate("receiptDate", D(2024, 3, 4)).SetDate("issueDate", issue);
    r.SetDate("incomeDate", D(2024, 2, 10));
    const std::pair<const char*, QString> texts[] = {{"docType", QStringLiteral("WDT")},
                                                     {"country", QStringLiteral("DE")}};
    for (const auto& [field, value] : texts)
      if (Has(c.format, field)) r.Set(field, value);
    // The values 1 in mp and 2 in mpPlus1 mean the same, as the second is stored one higher. Both
    // must come out as "1".
    const std::pair<const char*, int> ints[] = {
        {"mp", 1}, {"mpPlus1", 2}, {"payDays", 14}, {"vatTypeCode", 4}, {"triangular", 1}};
    for (const auto& [field, value] : ints)
      if (Has(c.format, field)) r.SetInt(field, value);
    // The payment date lies after the issue date of 1 March; an earlier one would be replaced by
    // the issue date.
    if (Has(c.format, "payDate")) r.SetDate("payDate", D(2024, 3, 20));

    const TEntry e = Read(r);
    EXPECT_EQ(e.incomeDate, D(2024, 2, 10));
    EXPECT_EQ(e.paymentDate, c.payment);
    EXPECT_EQ(e.mp, QString::fromLatin1(c.mp));
    EXPECT_EQ(e.documentTypeCode, QString::fromLatin1(c.docType));
    EXPECT_EQ(e.countryCode, QString::fromLatin1(c.country));
    EXPECT_EQ(e.vatTypeCode, c.vatTypeCode);
    EXPECT_EQ(e.triangular, c.triangular);
    // Format 9 has fields of its own for these three values, so it is left to the tests written
    // for it.
    if (c.format != 9) {
      EXPECT_EQ(e.marginFlag, QStringLiteral("0"));
      EXPECT_EQ(e.documentSymbol, QString());
      EXPECT_EQ(e.correctedDocument, QString());
    }
  }
}

// The country is given with a leading blank, which the reading trims. The size check pins the
// record at 512 characters, so a country field that reached past that end could not be read whole.
TEST_F(LayoutTest, Format8CountryAtTheEndOfTheRecord) {
  EntryRecord r(8);
  r.Set("country", QStringLiteral(" CZ"));
  const TEntry e = Read(r);
  EXPECT_EQ(ksiega().Record.size(), 512);
  EXPECT_EQ(e.countryCode, QStringLiteral("CZ"));
}

// With a record length of 676 the symbol is present. The next test uses 649 and gets an empty
// symbol.
TEST_F(LayoutTest, Format9MarginCorrectedDocumentAndSymbol) {
  EntryRecord r(9, 676);
  r.SetInt("marginFlag", 1)
      .SetAmount("marginPurchase", 80.5)
      .SetAmount("marginSale", 100.25)
      .Set("correctedDoc", QStringLiteral("FV/9/2023"))
      .Set("symbol", QStringLiteral("FZUE"));
  const TEntry e = Read(r);
  EXPECT_EQ(e.marginFlag, QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(e.marginPurchase, 80.5);
  EXPECT_DOUBLE_EQ(e.marginSale, 100.25);
  EXPECT_EQ(e.correctedDocument, QStringLiteral("FV/9/2023"));
  EXPECT_EQ(e.documentSymbol, QStringLiteral("FZUE"));
}

// A shorter record must not raise when the later fields are read. The text put at position 632
// still comes back as the corrected document, while the symbol is empty and the margin flag falls
// to "0".
TEST_F(LayoutTest, Format9ShortestLineIsPaddedAndHasNoSymbol) {
  EntryRecord r(9, 649);
  r.Raw(632, QStringLiteral("KOR/1"));
  const TEntry e = Read(r);
  EXPECT_EQ(e.correctedDocument, QStringLiteral("KOR/1"));
  EXPECT_EQ(e.documentSymbol, QString());
  EXPECT_EQ(e.marginFlag, QStringLiteral("0"));
}

// The letter at a column's position names its slot, with A for slot 0 and H for slot 7. In
// "CDEFGHAB" column 0 has the letter C and goes to slot 2, and column 6 has A and goes to slot 0.
TEST_F(LayoutTest, RateOrderPlacesTheColumns) {
  struct Case {
    int format;
    const char* order;
    std::vector<std::pair<int, int>> columnToSlot;  // rate column -> slot whose pair it fills
    std::vector<int> emptySlots;
  };
  const Case cases[] = {
      {0, "BACDEFGH", {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {}},
      {4, "FEDCBAGH", {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {5, 0}}, {}},
      {10, "HGFEDCBA", {{0, 7}, {1, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {7, 0}}, {}},
      {10, "CDEFGHAB", {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {7, 1}}, {}},
      // Format 9 ignores the order.
      {9, "HGFEDCBA", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {}},
      // Rows 6 and 7 of the order do not exist in formats 0 to 8.
      {2, "ABCDEHGF", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.order);
    // The order comes from the host and not from the record, so it has to be in place before Read
    // is called.
    host().rateOrder = QString::fromLatin1(c.order);
    EntryRecord r(c.format);
    for (const auto& [column, slot] : c.columnToSlot) {
      // Column 3 gets net 13 and VAT 4, so the pair found on a slot identifies the column it came
      // from. It also shows that net and VAT move together.
      r.SetAmount(("net" + std::to_string(column)).c_str(), 10 + column);
      r.SetAmount(("vat" + std::to_string(column)).c_str(), 1 + column);
    }
    const TEntry e = Read(r);
    for (const auto& [column, slot] : c.columnToSlot) {
      EXPECT_DOUBLE_EQ(e.net[slot], 10 + column) << "column " << column;
      EXPECT_DOUBLE_EQ(e.vat[slot], 1 + column) << "column " << column;
    }
    // In the format 2 row the letter F stands at position 7, where that format has no column, so
    // nothing arrives on slot 5. Column 5, whose letter is H, is left unset in this row.
    for (int slot : c.emptySlots) EXPECT_DOUBLE_EQ(e.net[slot], 0) << "slot " << slot;
  }
}

// G and H send columns 0 and 1 to slots 6 and 7, which net0E and netZW use as well. The net
// amounts 100 and 200 give way to 7 and 9. Of the VAT amounts, the 23 on slot 6 is gone and the 46
// on slot 7 stays. These results are pinned as they are, so a change in the order of the
// assignments will fail here.
TEST_F(LayoutTest, ColumnsOrderedOntoSlots6And7LoseTheirNetAmounts) {
  host().rateOrder = QStringLiteral("GHCDEFAB");
  EntryRecord r(0);
  r.SetAmount("net0", 100).SetAmount("vat0", 23).SetAmount("net1", 200).SetAmount("vat1", 46);
  r.SetAmount("net0E", 7).SetAmount("netZW", 9);
  const TEntry e = Read(r);
  EXPECT_DOUBLE_EQ(e.net[6], 7);
  EXPECT_DOUBLE_EQ(e.vat[6], 0);
  EXPECT_DOUBLE_EQ(e.net[7], 9);
  EXPECT_DOUBLE_EQ(e.vat[7], 46);
  EXPECT_DOUBLE_EQ(e.net[0], 0);
  EXPECT_DOUBLE_EQ(e.net[1], 0);
  // The lost amounts count nowhere; the kept VAT amount does.
  EXPECT_DOUBLE_EQ(e.netSum, 16);
  EXPECT_DOUBLE_EQ(e.vatSum, 46);
}

// Z lies outside the letters A to H, so no slot matches and Read raises ERangeError. The key has
// been handed out by then, so the record can still be named. Format 9 is not tried because it
// ignores the order.
TEST_F(LayoutTest, RateOrderOutsideTheEightSlotsStopsTheRecord) {
  for (int format : {0, 10}) {
    host().rateOrder = QStringLiteral("ZBCDEFGH");
    QString key;
    EXPECT_THROW(Read(EntryRecord(format).SetInt("key", 5), &key), ERangeError) << format;
    EXPECT_EQ(key, QStringLiteral("5"));
  }
}

// The key starts as "previous" to show that Read replaces it before it reaches the amounts. If it
// were set later, an error would be reported under the key of the record before.
TEST_F(LayoutTest, SourceKeyIsSetBeforeAMalformedAmountFails) {
  EntryRecord r(0);
  r.SetInt("key", 4711).Raw(225, QStringLiteral("    12,50   "));
  QString key = QStringLiteral("previous");
  EXPECT_THROW(Read(r, &key), EConvertError);
  EXPECT_EQ(key, QStringLiteral("4711"));
}

// The order of the replacements matters. The entry date is settled first, from the receipt date;
// the receipt, issue and income dates then fall back on the entry date as it stands after that.
// With both entry and income blank, the income date therefore becomes the receipt date, 8 May.
TEST_F(LayoutTest, DateFallbacks) {
  struct Case {
    const char* what;
    QDate entry, receipt, issue, income;  // null: blank field
    QDate wantEntry, wantReceipt, wantIssue, wantIncome;
  };
  const QDate e = D(2024, 5, 10), r = D(2024, 5, 8), i = D(2024, 5, 2), n = D(2024, 5, 1);
  // This is what a date field of blanks reads as. It lies before 2000, so it is replaced like any
  // other old date, and it remains when the entry and receipt dates are both blank.
  const QDate blank = D(1899, 12, 31);
  const Case cases[] = {
      {"all given", e, r, i, n, e, r, i, n},
      {"entry in 1999 takes the receipt date", D(1999, 12, 31), r, i, n, r, r, i, n},
      {"blank entry takes the receipt date", QDate(), r, i, n, r, r, i, n},
      {"blank receipt takes the entry date", e, QDate(), i, n, e, e, i, n},
      {"old issue takes the entry date", e, r, D(1998, 1, 1), n, e, r, e, n},
      {"blank income takes the entry date", e, r, i, QDate(), e, r, i, e},
      {"income takes the entry date as replaced", QDate(), r, i, QDate(), r, r, i, r},
      {"entry and receipt blank", QDate(), QDate(), i, n, blank, blank, i, n},
      {"2000-01-01 is kept", D(2000, 1, 1), r, i, n, D(2000, 1, 1), r, i, n},
  };
  for (int format : {0, 4, 9, 10}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(format) + ": " + c.what);
      EntryRecord rec(format);
      // A null date is skipped, which leaves the field blank in the record.
      if (c.entry.isValid()) rec.SetDate("entryDate", c.entry);
      if (c.receipt.isValid()) rec.SetDate("receiptDate", c.receipt);
      if (c.issue.isValid()) rec.SetDate("issueDate", c.issue);
      if (c.income.isValid()) rec.SetDate("incomeDate", c.income);
      const TEntry t = Read(rec);
      EXPECT_EQ(t.entryDate, c.wantEntry);
      EXPECT_EQ(t.receiptDate, c.wantReceipt);
      EXPECT_EQ(t.issueDate, c.wantIssue);
      EXPECT_EQ(t.incomeDate, c.wantIncome);
      // The VAT month follows the receipt date after its replacement: with a blank receipt it is
      // the entry date, 10 May.
      EXPECT_EQ(t.vatMonthDate, c.wantReceipt);
    }
  }
}

// 2023 was not a leap year, so 29 February cannot be read. The reader shows a message and returns
// 1 January 1900, and as this lies before 2000, the usual fallback puts the receipt date in its
// place.
TEST_F(LayoutTest, InvalidEntryDateIsShownThenReplaced) {
  EntryRecord r(0);
  r.Raw(10, QStringLiteral("20230229")).SetDate("receiptDate", D(2023, 3, 1));
  const TEntry e = Read(r);
  // An assertion that stops the test is needed here, because the next line takes the first box
  // without looking.
  ASSERT_EQ(host().boxes.size(), 1u);
  EXPECT_EQ(host().boxes[0].text, QStringLiteral("Nieprawidłowa data :'20230229'"));
  EXPECT_EQ(e.entryDate, D(2023, 3, 1));
}

// A payment date before the issue date, or a blank one, becomes the issue date. Where the format
// holds days instead, they are added to the issue date: 31 days from 1 March give 1 April. The mp
// value is mpPlus1 less one and never below zero, so 2 gives "1", while 1, 0 and a blank all give
// "0".
TEST_F(LayoutTest, PaymentDateAndMp) {
  struct Case {
    int format;
    QDate payDate;  // null: blank
    int mp, mpPlus1, payDays;  // -1: blank
    QDate wantPayment;
    const char* wantMp;
  };
  const QDate issue = D(2024, 3, 1);
  const Case cases[] = {
      {2, D(2024, 2, 20), 1, -1, -1, issue, "1"},         // before the issue date
      {2, QDate(), 0, -1, -1, issue, "0"},                // blank
      {5, D(2024, 4, 30), 0, -1, -1, D(2024, 4, 30), "0"},
      {4, D(2024, 4, 30), 1, -1, -1, D(2024, 4, 30), "1"},
      {9, D(2024, 2, 29), 1, -1, -1, issue, "1"},
      {3, QDate(), -1, 2, 14, D(2024, 3, 15), "1"},
      {6, QDate(), -1, 0, 0, issue, "0"},                 // mp digit 0: minus 1 is negative
      {7, QDate(), -1, 1, 31, D(2024, 4, 1), "0"},
      {3, QDate(), -1, -1, -1, issue, "0"},               // both blank
      {0, QDate(), -1, -1, -1, issue, "0"},
      {1, QDate(), -1, -1, -1, issue, "0"},
      {10, QDate(), -1, -1, -1, issue, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EntryRecord r(c.format);
    r.SetDate("entryDate", issue).SetDate("receiptDate", issue).SetDate("issueDate", issue);
    if (c.payDate.isValid()) r.SetDate("payDate", c.payDate);
    if (c.mp >= 0) r.SetInt("mp", c.mp);
    if (c.mpPlus1 >= 0) r.SetInt("mpPlus1", c.mpPlus1);
    // The days go in as three digits, 14 as 014 and 0 as 000, so leading zeros must not disturb
    // the number.
    if (c.payDays >= 0) r.Set("payDays", QString::number(c.payDays).rightJustified(3, QLatin1Char('0')));
    const TEntry e = Read(r);
    EXPECT_EQ(e.paymentDate, c.wantPayment);
    EXPECT_EQ(e.mp, QString::fromLatin1(c.wantMp));
  }
}

// The rate code is set when exactly one net slot is filled, and is "*" when none or several are.
// VAT amounts do not count for it: vat2 alone leaves "*". The noVat flag is 1 only in the row that
// has no amounts at all.
TEST_F(LayoutTest, SumsNoVatFlagAndRateCode) {
  struct Case {
    int format;
    std::vector<std::pair<const char*, double>> amounts;
    const char* code;
    int noVat;
    double netSum, vatSum;
  };
  // The same field name stands for different rates in different formats. For example, net1 gives
  // "5" in format 0 and "7" in format 10, and net8 gives "NP" in format 1, "23" in format 9 and
  // "ZW" in format 10. Negative amounts count as filled, as the row with -20 shows.
  const Case cases[] = {
      {0, {}, "*", 1, 0, 0},
      {0, {{"vat2", 5}}, "*", 0, 0, 5},
      {0, {{"net4", 100}, {"vat4", 3}}, "3", 0, 100, 3},
      {0, {{"net0", 100}, {"net4", 50}}, "*", 0, 150, 0},
      {0, {{"net3", 40}, {"vat3", 2}}, "0", 0, 40, 2},  // slot 3's VAT counts, though no column takes it
      {0, {{"net1", 10}}, "5", 0, 10, 0},
      {0, {{"net5", 10}}, "12", 0, 10, 0},
      {0, {{"net2", 10}}, "7", 0, 10, 0},
      {0, {{"net0", 10}}, "22", 0, 10, 0},
      {0, {{"net0E", 10}}, "0E", 0, 10, 0},
      {0, {{"netZW", 10}}, "ZW", 0, 10, 0},
      {1, {{"net8", 10}}, "NP", 0, 10, 0},
      {6, {{"net8", 10}}, "NP", 0, 10, 0},
      {5, {{"net1", 10}}, "5", 0, 10, 0},
      {4, {{"net4", -20}, {"vat4", -1}}, "3", 0, -20, -1},
      {9, {{"net6", 10}}, "5", 0, 10, 0},
      {9, {{"net7", 10}}, "8", 0, 10, 0},
      {9, {{"net8", 10}}, "23", 0, 10, 0},
      {9, {{"net9", 10}}, "4", 0, 10, 0},
      {9, {{"net0E", 10}}, "0E", 0, 10, 0},
      {9, {{"netNP", 10}}, "NP", 0, 10, 0},
      {9, {{"netZW", 10}, {"vat9", 1}}, "ZW", 0, 10, 1},
      {10, {{"net1", 10}}, "7", 0, 10, 0},
      {10, {{"net2", 10}}, "3", 0, 10, 0},
      {10, {{"net4", 10}}, "12", 0, 10, 0},
      {10, {{"net5", 10}}, "5", 0, 10, 0},
      {10, {{"net6", 10}}, "23", 0, 10, 0},
      {10, {{"net7", 10}, {"vat7", 0.8}}, "8", 0, 10, 0.8},
      {10, {{"net8", 10}}, "ZW", 0, 10, 0},
      {10, {{"net9", 10}}, "NP", 0, 10, 0},
      {10, {{"net9", 10}, {"net8", 5}}, "*", 0, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.code);
    EntryRecord r(c.format);
    for (const auto& [field, value] : c.amounts) r.SetAmount(field, value);
    const TEntry e = Read(r);
    EXPECT_EQ(e.rateCode, QString::fromLatin1(c.code));
    EXPECT_EQ(e.noVat, c.noVat);
    EXPECT_DOUBLE_EQ(e.netSum, c.netSum);
    EXPECT_DOUBLE_EQ(e.vatSum, c.vatSum);
  }
  // Format 10 ends at slot 9, so asking for slot 10 must give an empty text.
  EXPECT_EQ(TLayout0to10(10).SlotCode(10), QString());
}

// Step 5 for formats 0 to 10 on entries as step 4 leaves them.
TEST_F(LayoutTest, VatType) {
  // The conflict clause lets the test run on a database that already holds these countries. KRAJUE
  // is what tells DE, in the EU, from NO, outside it.
  db().Exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA, KRAJUE) values ('DE', 'Niemcy', 1), "
                           "('NO', 'Norwegia', 0) on conflict do nothing"));
  struct Case {
    const char* what;
    int format;
    int correction;
    int code;
    const char* symbol;
    const char* docType;
    const char* country;
    // When this is false, the variant is applied after the document type: FV gives type 4 in
    // ledger mode but 1 here under variant 1. WU has turned the variant into 5 by then, so its
    // type 5 stays. Variant 0 leaves the type 3 from code 5 alone.
    bool ledgerMode;
    const char* variant;
    // Net amounts placed on the 0E slot and on slot 3 beforehand. The move needs an empty 0E slot:
    // 0 and 100 become 100 and 0 with rate code "0E", while 50 and 100 stay put with "*".
    double zeroE, slot3;
    int wantType;
    const char* wantVariant;
    int wantTriangular;
    const char* wantRate;  // "*" as read unless moved
    double wantZeroE, wantSlot3;
  };
  // A correction flag other than 0 makes the symbol decide and the code is ignored: an empty
  // symbol with code 2 gives type 0. Otherwise codes 1 to 5 give types 4, 5, 1, 2 and 3, and codes
  // 0, 7 and 9 fall to the variant. With code -1 the document type decides, or the variant if that
  // is empty. Variant 1 gives type 1, or 3 when the 0E slot is filled; variant 2 gives 4.
  const Case cases[] = {
      {"code 1", 5, 0, 1, "", "", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"code 2", 5, 0, 2, "", "", "", true, "1", 0, 0, 5, "5", 0, "*", 0, 0},
      {"code 3", 8, 0, 3, "", "", "", true, "1", 0, 0, 1, "1", 0, "*", 0, 0},
      {"code 4 moves slot 3", 8, 0, 4, "", "", "", true, "1", 0, 100, 2, "1", 0, "0E", 100, 0},
      {"code 5 moves slot 3", 5, 0, 5, "", "", "", true, "1", 0, 100, 3, "1", 0, "0E", 100, 0},
      {"code 5, 0E filled", 5, 0, 5, "", "", "", true, "1", 50, 100, 3, "1", 0, "*", 50, 100},
      {"code 0 falls to the variant", 5, 0, 0, "", "", "", true, "1", 0, 0, 1, "1", 0, "*", 0, 0},
      {"code 7 falls to the variant", 8, 0, 7, "", "", "", true, "2", 0, 0, 4, "2", 0, "*", 0, 0},
      {"variant 1 with 0E", 5, 0, 9, "", "", "", true, "1", 30, 0, 3, "1", 0, "*", 30, 0},
      {"correction FZUE", 9, 1, 0, "FZUE", "", "", true, "2", 0, 0, 5, "5", 0, "*", 0, 0},
      {"correction FW moves to slot 10", 9, 1, 0, "FW", "", "", true, "2", 0, 70, 3, "2", 0, "0E", 70, 0},
      {"correction FUE", 9, 1, 0, "FUE", "", "", true, "2", 0, 0, 2, "2", 0, "0E", 0, 0},
      {"correction FV", 9, 1, 0, "FV", "", "", true, "2", 0, 0, 1, "2", 0, "*", 0, 0},
      {"correction DRS", 9, 1, 0, "DRS", "", "", true, "2", 0, 0, 1, "2", 0, "*", 0, 0},
      {"correction FR", 9, 1, 0, "FR", "", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"correction FRk", 9, 1, 0, "FRk", "", "", true, "1", 0, 0, 5, "5", 0, "*", 0, 0},
      {"correction FMk", 9, 1, 0, "FMk", "", "", true, "2", 0, 0, 1, "2", 0, "*", 0, 0},
      {"undetermined kind FZ", 9, -1, 3, "FZ", "", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"symbol in no list", 9, 1, 0, "XYZ", "", "", true, "1", 0, 0, 0, "1", 0, "*", 0, 0},
      {"empty symbol", 5, 1, 2, "", "", "", true, "1", 0, 0, 0, "1", 0, "*", 0, 0},
      {"FV", 6, 0, -1, "", "FV", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"FRR", 7, 0, -1, "", "FRR", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"SAD", 10, 0, -1, "", "SAD", "", true, "1", 0, 0, 4, "1", 0, "*", 0, 0},
      {"RA", 6, 0, -1, "", "RA", "", true, "1", 0, 0, 0, "1", 0, "*", 0, 0},
      {"WU", 6, 0, -1, "", "WU", "", true, "2", 0, 0, 5, "5", 0, "*", 0, 0},
      {"WUT", 7, 0, -1, "", "WUT", "", true, "2", 0, 0, 5, "2", 1, "*", 0, 0},
      {"WD", 7, 0, -1, "", "WD", "", true, "1", 0, 0, 2, "1", 0, "0E", 0, 0},
      {"WDT", 7, 0, -1, "", "WDT", "", true, "1", 0, 0, 2, "1", 1, "0E", 0, 0},
      {"EXP moves to slot 8", 10, 0, -1, "", "EXP", "", true, "1", 0, 60, 3, "1", 0, "0E", 60, 0},
      {"FVK PL", 10, 0, -1, "", "FVK", "PL", true, "1", 0, 0, 1, "1", 0, "*", 0, 0},
      {"FVK EU country", 10, 0, -1, "", "FVK", "DE", true, "1", 0, 0, 2, "1", 0, "0E", 0, 0},
      {"FVK country outside the EU", 10, 0, -1, "", "FVK", "NO", true, "1", 0, 0, 3, "1", 0, "0E", 0, 0},
      {"FVK unknown country", 7, 0, -1, "", "FVK", "US", true, "1", 0, 0, 3, "1", 0, "0E", 0, 0},
      {"unknown document type", 6, 0, -1, "", "ABC", "", true, "1", 0, 0, 0, "1", 0, "*", 0, 0},
      {"no codes, variant 1", 0, 0, -1, "", "", "", true, "1", 0, 0, 1, "1", 0, "*", 0, 0},
      {"no codes, variant 0", 0, 0, -1, "", "", "", true, "0", 0, 0, 0, "0", 0, "*", 0, 0},
      {"no codes, variant 2", 0, 0, -1, "", "", "", true, "2", 0, 0, 4, "2", 0, "*", 0, 0},
      {"no codes, empty variant", 0, 0, -1, "", "", "", true, "", 0, 0, 0, "", 0, "*", 0, 0},
      {"register mode overrides FV", 6, 0, -1, "", "FV", "", false, "1", 0, 0, 1, "1", 0, "*", 0, 0},
      {"register mode after WU", 6, 0, -1, "", "WU", "", false, "1", 0, 0, 5, "5", 0, "*", 0, 0},
      {"register mode, variant 1 with 0E", 0, 0, -1, "", "", "", false, "1", 5, 0, 3, "1", 0, "*", 5, 0},
      {"register mode, variant 0 keeps code 5", 5, 0, 5, "", "", "", false, "0", 0, 9, 3, "0", 0, "0E", 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host().ledgerMode = c.ledgerMode;
    TLayout0to10 layout(c.format);
    // The entry is filled by hand, so VatType runs without a record and without the steps before
    // it.
    TEntry e;
    e.noVat = 0;
    e.rateCode = QStringLiteral("*");
    e.correctionFlag = c.correction;
    e.vatTypeCode = c.code;
    e.documentSymbol = QString::fromLatin1(c.symbol);
    e.documentTypeCode = QString::fromLatin1(c.docType);
    e.countryCode = QString::fromLatin1(c.country);
    e.vat7Variant = QString::fromLatin1(c.variant);
    // An amount that takes no part in the move; the last check makes sure it is left untouched.
    e.net[0] = 11;
    // The slot is asked of the layout because it differs by format, for example 10 in format 9.
    e.net[layout.ZeroESlot()] = c.zeroE;
    e.net[3] = c.slot3;
    // VatType receives the converter as well as the layout, so both are set to the same format.
    ksiega().FileFormat = c.format;
    layout.VatType(ksiega(), e);
    EXPECT_EQ(e.vatType, c.wantType);
    EXPECT_EQ(e.vat7Variant, QString::fromLatin1(c.wantVariant));
    EXPECT_EQ(e.triangular, c.wantTriangular);
    // The EU flag must agree with the type in every row: true for 2 and 5, false for the rest.
    EXPECT_EQ(e.eu, c.wantType == 2 || c.wantType == 5);
    EXPECT_EQ(e.rateCode, QString::fromLatin1(c.wantRate));
    EXPECT_DOUBLE_EQ(e.net[layout.ZeroESlot()], c.wantZeroE);
    EXPECT_DOUBLE_EQ(e.net[3], c.wantSlot3);
    EXPECT_DOUBLE_EQ(e.net[0], 11);
  }
}

}  // namespace
