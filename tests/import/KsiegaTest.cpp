// The ledger-entry converter: record length and format of a file, the
// converter's construction, the EU-country test and the shared pieces of
// steps 2 to 5.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include "import/EntryConverter.h"
#include "import/Kategoria.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"

namespace {

// Checks the ledger-entry converter in two ways. The KsiegaTest cases call one method at a time on
// the fixture's converter, mostly over a table of inputs and expected results, and reset whatever
// the previous row changed. The KsiegaConstruction cases build TKsiega themselves, because its
// constructor reads the company's kind, creates the resolver in CurrentKategoria and finds or
// creates the category row for host.entryFilePath. The path must therefore be set before the
// object is built. The decimal separator and LumpSumRateIndex are global, so the tests that change
// them put them back.
const QString kMpWarning = QStringLiteral(
    "Program nie otrzymuje informacji czy importowany dokument jest fakturą MP. Informacja ta jest niezbędna dla "
    "prawidłowego wyglądu rejestrów VAT oraz wyliczenia podatku VAT.\nJeśli wśród importowanych dokumentów są "
    "faktury MP to należy po wykonaniu importu odnaleźć je i zaznaczyć dla nich znacznik MP !");

using KsiegaTest = EntryConverterTest;

TEST_F(KsiegaTest, RecordLengthAndFormatOfTheFirstRecord) {
  struct Case {
    int chars;  // the first record's characters; -1: no record at all
    bool leadingLine;
    int recordSize;
    int format;
  };
  // After a leading empty line the size is the characters plus 2 for the line end: 494 gives 496
  // and format 7. Without that line the 2 isn't added, so 496 characters also give 496 and format
  // 7, not 1. Lengths 649, 660 and 676 all become 678 with format 9, while 648 and 677 on either
  // side get their own size and format 0. A record of 1200 and an empty file keep the preset 486.
  const Case cases[] = {
      {484, true, 486, 0},   {496, true, 498, 1},   {505, true, 507, 2},   {488, true, 490, 3},
      {535, true, 537, 4},   {507, true, 509, 5},   {491, true, 493, 6},   {494, true, 496, 7},
      {510, true, 512, 8},   {649, true, 678, 9},   {660, true, 678, 9},   {676, true, 678, 9},
      {542, true, 544, 10},  {690, true, 692, 11},  {554, true, 556, 12},  {711, true, 713, 13},
      {567, true, 569, 14},  {648, true, 650, 0},   {677, true, 679, 0},   {1200, true, 486, 0},
      {484, false, 484, 0},  {496, false, 496, 7},  {-1, false, 486, 0},   {0, true, 2, 0},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.chars) + (c.leadingLine ? " after the empty line" : " without it"));
    QByteArray bytes = c.leadingLine ? QByteArray("\r\n") : QByteArray();
    // With -1 the file stays empty; with 0 it holds nothing but line ends, which gives a size of
    // 2.
    if (c.chars >= 0) bytes += QByteArray(c.chars, 'x') + "\r\n" + QByteArray(c.chars, 'y') + "\r\n";
    const QString path = dir.filePath(QStringLiteral("header.rvm"));
    ASSERT_TRUE(WriteFileBytes(path, bytes));

    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    host().boxes.clear();
    // ReadHeader overwrites both fields, so each row starts afresh: 486 is the size kept when no
    // other is found, and -1 proves that format 0 was really assigned.
    ksiega().RecordSize = 486;
    ksiega().FileFormat = -1;
    ksiega().ReadHeader(fd);
    ::close(fd);

    EXPECT_EQ(ksiega().RecordSize, c.recordSize);
    EXPECT_EQ(ksiega().FileFormat, c.format);
    // Only formats 0 and 1 bring up the warning, and exactly once; the boxes were cleared before
    // the call, so the count belongs to this row.
    if (c.format <= 1) {
      ASSERT_EQ(host().boxes.size(), 1u);
      EXPECT_EQ(host().boxes[0].text, kMpWarning);
      EXPECT_EQ(host().boxes[0].caption, QStringLiteral("Uwaga !"));
      EXPECT_EQ(host().boxes[0].flags, 48);
    } else {
      EXPECT_TRUE(host().boxes.empty());
    }
  }
}

TEST_F(KsiegaTest, IsEuCountry) {
  // The table may already hold these countries; the conflict clause then keeps the existing rows
  // instead of failing.
  db().Exec(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA, KRAJUE) values ('DE', 'Niemcy', 1), "
                           "('NO', 'Norwegia', 0) on conflict do nothing"));
  // Case is ignored, and an unknown or empty code counts as not EU. The codes with quotes must be
  // compared as plain text: pasted unescaped into a quoted literal, the last one would make the
  // condition true.
  const std::pair<const char*, bool> cases[] = {
      {"DE", true}, {"de", true}, {"NO", false}, {"XX", false}, {"", false}, {"D'E", false}, {"DE' or '1'='1", false},
  };
  for (const auto& [code, eu] : cases) EXPECT_EQ(ksiega().IsEuCountry(QString::fromLatin1(code)), eu) << code;
}

TEST_F(KsiegaTest, SetPointSeparatorSavesTheSeparator) {
  const QChar before = DecimalSeparator();
  // Starting from a comma makes the result independent of the machine's locale and lets the saved
  // value differ from the new one.
  SetDecimalSeparator(QLatin1Char(','));
  TEntry e;
  ksiega().SetPointSeparator(e);
  EXPECT_EQ(e.savedSeparator, QLatin1Char(','));
  EXPECT_EQ(DecimalSeparator(), QLatin1Char('.'));
  SetDecimalSeparator(before);
}

TEST_F(KsiegaTest, LedgerColumnByKind) {
  struct Case {
    int kind, column, deduction, lumpSum, noVat;
    int wantColumn, wantDeduction;
    const char* variant;
    const char* mask;
  };
  // Kind 1 keeps its column, kind 2 folds it into 1 or 2 except for 13, and kind 3 takes
  // LumpSumRateIndex for variant 1 and 0 for variant 2. Variant 1 clears the deduction mode;
  // elsewhere in kinds 1 to 4 with VAT, 0 becomes 1 and 3 becomes 4, while 1 and 2 stay. So kind
  // 3, column 9, index 5 ends with column 5 and mode 0, and kind 1, column 12, mode 3 ends with
  // column 12 and mode 4. Kind 0 changes nothing.
  const Case cases[] = {
      // No VAT: nothing but the register and the deduction mode.
      {2, 7, 3, 0, 1, 7, 0, "", ""},
      {3, 7, 1, 2, 1, 7, 0, "", ""},
      {1, 7, 1, 0, 0, 7, 0, "1", "1"},
      {1, 8, 0, 0, 0, 8, 0, "1", "1"},
      {1, 10, 0, 0, 0, 10, 1, "2", "2"},
      {1, 10, 2, 0, 0, 10, 2, "2", "2"},
      {1, 11, 0, 0, 0, 11, 1, "2", "4"},
      {1, 12, 3, 0, 0, 12, 4, "2", "4"},
      {1, 14, 0, 0, 0, 14, 1, "2", "4"},
      {1, 13, 2, 0, 0, 13, 2, "0", "0"},
      {1, 9, 3, 0, 0, 9, 4, "0", "0"},
      {2, 7, 1, 0, 0, 1, 0, "1", "1"},
      {2, 8, 0, 0, 0, 1, 0, "1", "1"},
      {2, 10, 0, 0, 0, 2, 1, "2", "2"},
      {2, 11, 2, 0, 0, 2, 2, "2", "4"},
      {2, 14, 0, 0, 0, 2, 1, "2", "4"},
      {2, 13, 1, 0, 0, 13, 1, "0", "0"},
      {3, 7, 2, 3, 0, 3, 0, "1", "1"},
      {3, 0, 0, 0, 0, 0, 0, "1", "1"},
      {3, 9, 1, 5, 0, 5, 0, "1", "1"},
      {3, 10, 0, 2, 0, 0, 1, "2", "2"},
      {3, 17, 3, 2, 0, 0, 4, "2", "2"},
      {4, 7, 3, 0, 0, 7, 4, "", ""},
      {0, 10, 0, 0, 0, 10, 0, "", ""},
  };
  const int lumpBefore = LumpSumRateIndex;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " column " + std::to_string(c.column) + " no VAT " +
                 std::to_string(c.noVat));
    ksiega().LedgerKind = c.kind;
    LumpSumRateIndex = c.lumpSum;
    TEntry e;
    e.ledgerColumn = c.column;
    e.deductionMode = c.deduction;
    e.noVat = c.noVat;
    // A nonzero register makes its clearing visible in the rows without VAT.
    e.registerId = 5;
    ksiega().LedgerColumnByKind(e);
    EXPECT_EQ(e.ledgerColumn, c.wantColumn);
    EXPECT_EQ(e.deductionMode, c.wantDeduction);
    EXPECT_EQ(e.vat7Variant, QString::fromLatin1(c.variant));
    EXPECT_EQ(e.transferMask, QString::fromLatin1(c.mask));
    // The variant is set here but the VAT type isn't; deriving it is left to VatTypeFromVariant.
    EXPECT_EQ(e.vatType, 0);
    if (c.noVat) {
      EXPECT_EQ(e.registerId, 0);
    }
  }
  LumpSumRateIndex = lumpBefore;
}

TEST_F(KsiegaTest, VatTypeFromVariant) {
  struct Case {
    const char* variant;
    int zeroESlot;
    double zeroENet;
    int before, want;
  };
  // Variant 1 gives type 1, or 3 when the chosen slot isn't zero, negative amounts included: -3 in
  // slot 10 gives 3. Variants 2 and 3 give 4, 4 and 5 give 5, and an empty one resets the type to
  // 0. Other texts, such as 0, 6 or 12, leave the earlier type alone.
  const Case cases[] = {
      {"", 6, 0, 4, 0},   {"1", 6, 0, 0, 1},   {"1", 6, 12.5, 0, 3}, {"1", 10, -3, 0, 3}, {"1", 8, 0, 2, 1},
      {"2", 6, 0, 0, 4},  {"3", 6, 0, 1, 4},   {"4", 6, 0, 0, 5},    {"5", 6, 0, 0, 5},   {"0", 6, 0, 2, 2},
      {"6", 6, 0, 5, 5},  {"12", 6, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("variant '") + c.variant + "' slot " + std::to_string(c.zeroESlot));
    TEntry e;
    e.vat7Variant = QString::fromLatin1(c.variant);
    e.vatType = c.before;
    e.net[6] = 0;  // another slot's amount must not count
    if (c.zeroESlot != 6) e.net[6] = 99;
    e.net[c.zeroESlot] = c.zeroENet;
    ksiega().VatTypeFromVariant(e, c.zeroESlot);
    EXPECT_EQ(e.vatType, c.want);
  }
}

TEST_F(KsiegaTest, ZeroEMove) {
  struct Case {
    int vatType, slot;
    double zeroE, slot3;
    bool moves;
  };
  // The move needs type 2 or 3 and an empty target slot; even -5 there blocks it. With both slots
  // at zero the move still happens, and only the rate code shows it.
  const Case cases[] = {
      {3, 6, 0, 100, true}, {2, 6, 0, 100, true}, {2, 6, 0, 0, true},   {3, 6, 50, 100, false},
      {1, 6, 0, 100, false}, {4, 6, 0, 100, false}, {5, 6, 0, 100, false}, {0, 6, 0, 100, false},
      {3, 10, 0, 100, true}, {2, 8, 0, 40, true},  {3, 8, -5, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.vatType) + " slot " + std::to_string(c.slot));
    TEntry e;
    e.vatType = c.vatType;
    e.rateCode = QStringLiteral("*");
    e.net[c.slot] = c.zeroE;
    e.net[3] = c.slot3;
    e.vat[3] = 7;
    e.netSum = 123;
    ksiega().ZeroEMove(e, c.slot);
    EXPECT_DOUBLE_EQ(e.net[c.slot], c.moves ? c.slot3 : c.zeroE);
    EXPECT_DOUBLE_EQ(e.net[3], c.moves ? 0 : c.slot3);
    EXPECT_EQ(e.rateCode, c.moves ? QStringLiteral("0E") : QStringLiteral("*"));
    // Just the net amount changes slots, so the VAT of slot 3 stays and the net total remains
    // right.
    EXPECT_DOUBLE_EQ(e.vat[3], 7);
    EXPECT_DOUBLE_EQ(e.netSum, 123);
  }
}

// Construction on a ledger of its own, so that the rows it creates are the
// only ones there.
class KsiegaConstruction : public ::testing::Test {
protected:
  KsiegaConstruction() : session(QStringLiteral("ksiega")) {}
  void SetUp() override { ASSERT_TRUE(session.connected); }
  LedgerSession session;
};

TEST_F(KsiegaConstruction, LedgerKindOfTheCompany) {
  session.db.Exec(QStringLiteral("insert into firma (id_firmy, nazwa, rv_id_rodzaju) values (8, 'B', 3), (9, 'C', null)"));
  session.host.entryFilePath = QStringLiteral("/dane/a.rvm");
  // A null kind (company 9) and a company without a row (99) both end as 0.
  const std::pair<int, int> cases[] = {{LedgerSession::kCompany, 1}, {8, 3}, {9, 0}, {99, 0}};
  for (const auto& [company, kind] : cases) {
    TKsiega k(company);
    EXPECT_EQ(k.LedgerKind, kind) << company;
    EXPECT_EQ(k.FirmID, company);
    EXPECT_EQ(k.TableCode, QStringLiteral("kx"));
    EXPECT_EQ(k.RecordSize, 486);
  }
}

TEST_F(KsiegaConstruction, ClassificationNamedAfterTheFile) {
  // The name after the last separator of this platform: on Linux a backslash
  // and a colon are characters of a file's name.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/jan/Sprzedaz 05.rvm", "Sprzedaz 05.rvm"},
      {"/home/jan/C:\\Dane\\Import\\O'Neil.rvm", "C:\\Dane\\Import\\O'Neil.rvm"},
      {"C:plik.dbf", "C:plik.dbf"},
      {"zakupy.rvm", "zakupy.rvm"},
  };
  int group = -1;
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    session.host.entryFilePath = QString::fromUtf8(path);
    // The converter dies at the end of each pass together with its resolver, so the next one has
    // to find the shared group in the database.
    TKsiega k(LedgerSession::kCompany);
    // Fatal on purpose, since the next line dereferences the pointer.
    ASSERT_EQ(CurrentKategoria != nullptr, true);
    EXPECT_EQ(CurrentKategoria->FirmID, LedgerSession::kCompany);
    const auto rows = session.db.Rows(
        QStringLiteral("select nazwa::text, id_grupy_klasyfikacji from rv_klasyfikacja where id = %1").arg(k.CategoryId));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QString::fromUtf8(name));
    EXPECT_EQ(rows[0][1].toInt(), k.CategoryGroupId);
    // The first pass has no earlier group to compare with; -1 marks that.
    if (group != -1) {
      EXPECT_EQ(k.CategoryGroupId, group);
    }
    group = k.CategoryGroupId;
  }
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select count(*) from rv_grupa_klasyfikacji")).toInt(), 1);
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select nazwa::text from rv_grupa_klasyfikacji")).toString(),
            QStringLiteral("Zapisy importowane"));
}

TEST_F(KsiegaConstruction, ClassificationGoesWithARolledBackImport) {
  session.host.entryFilePath = QStringLiteral("/dane/cofniety.rvm");
  // The transaction opens before construction, because the constructor already inserts the group
  // and category rows.
  session.dataModule.ADOConnection.BeginTrans();
  {
    // The inner scope destroys the converter before the rollback, so the rows are undone by the
    // rollback after its lifetime has ended.
    TKsiega k(LedgerSession::kCompany);
    EXPECT_GT(k.CategoryId, 0);
  }
  session.dataModule.ADOConnection.RollbackTrans();
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja")).toInt(), 0);
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select count(*) from rv_grupa_klasyfikacji")).toInt(), 0);
}

TEST_F(KsiegaConstruction, DestructorDeletesTheResolverAndClearsTheGlobal) {
  session.host.entryFilePath = QStringLiteral("/dane/a.rvm");
  auto* k = new TKsiega(LedgerSession::kCompany);
  // The global is pointed at this object by hand, so that the destructor has something to clear.
  CurrentKsiega = k;
  EXPECT_NE(CurrentKategoria, nullptr);
  delete k;
  EXPECT_EQ(CurrentKategoria, nullptr);
  EXPECT_EQ(CurrentKsiega, nullptr);
}

TEST_F(KsiegaConstruction, FailingResolverLeavesNoResolverBehind) {
  session.host.entryFilePath = QStringLiteral("/dane/a.rvm");
  // Without the category table the resolver fails inside the constructor. C++ doesn't run the
  // destructor of an object whose constructor threw, so the cleanup that resets CurrentKategoria
  // can't depend on it.
  session.db.Exec(QStringLiteral("drop table rv_klasyfikacja cascade"));
  EXPECT_ANY_THROW(TKsiega k(LedgerSession::kCompany));
  EXPECT_EQ(CurrentKategoria, nullptr);
}

}  // namespace
