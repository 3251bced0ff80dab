// Field reading (steps 2 and 3) and the VAT type (step 5) of formats 0 to 10.
#include <initializer_list>
#include <iterator>

#include "import/ImportHost.h"
#include "import/Layout0to10.h"
#include "platform/Errors.h"

namespace {

// The position in each table is the slot number that Read fills, so tables and Read must change
// together. In format 9 the code "5" stands at slots 1 and 6, which the insert writes to n5 and
// n5n.
constexpr const char* kCodes0to8[] = {"22", "5", "7", "0", "3", "12", "0E", "ZW", "NP"};
constexpr const char* kCodes9[] = {"22", "5", "7", "0", "3", "12", "5", "8", "23", "4", "0E", "NP", "ZW"};
constexpr const char* kCodes10[] = {"22", "7", "3", "0", "12", "5", "23", "8", "ZW", "NP"};

bool In(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}


// An invalid QDate has year 0, so it takes the fallback too.
QDate NotBefore2000(const QDate& d, const QDate& fallback) { return d.year() < 2000 ? fallback : d; }

// The slot of a rate column by the wizard's rate order; an order that names
// a slot outside the eight would write past the slots, so it stops the record.
int RateSlot(int column) {
  const int slot = ImportHost()->RateSlotOfRow(column);
  if (slot < 0 || slot > 7)
    throw ERangeError(QStringLiteral("Nieprawidłowa kolejność stawek VAT (kolumna %1, stawka %2)")
                          .arg(column + 1)
                          .arg(slot));
  return slot;
}

}  // namespace

QString TLayout0to10::SlotCode(int slot) const {
  const char* const* codes = kCodes0to8;
  int count = static_cast<int>(std::size(kCodes0to8));
  if (format_ == 9) {
    codes = kCodes9;
    count = static_cast<int>(std::size(kCodes9));
  } else if (format_ == 10) {
    codes = kCodes10;
    count = static_cast<int>(std::size(kCodes10));
  }
  // A slot outside the format's table gives an empty text instead of reading past the array.
  return slot >= 0 && slot < count ? QString::fromLatin1(codes[slot]) : QString();
}

// Reads a fixed-position record. Format 4 has a name field 30 characters longer, so b moves the
// fields behind it: the address starts at 154 instead of 124. Offsets written without b belong to
// branches that format 4 does not enter.
void TLayout0to10::Read(TKsiega& k, TEntry& e, QString& sourceKey) const {
  const int f = format_;
  const int b = NameShift();
  const int h = SlotShift();

  // Set before anything else so that the key is already there if RateSlot throws further down.
  sourceKey = QString::number(k.GetInt(1, 8));

  e.entryDate = k.GetDate(10);
  e.receiptDate = k.GetDate(18);
  e.issueDate = k.GetDate(26);
  e.documentNumber = k.GetString(34, 20);
  e.contractorName = k.GetString(54, 70 + b);
  e.contractorAddress = k.GetString(b + 124, 50);
  e.description = k.GetString(b + 174, 40);
  e.ledgerColumn = k.GetInt(b + 214, 2);
  e.amount = k.GetFloat(b + 225, 12);
  e.remarks = k.GetString(b + 237, 20);
  // Document kind 1 becomes 0, 2 becomes 1, and 0 becomes -1, the undecided value that EntryKey
  // looks for.
  e.correctionFlag = k.GetInt(b + 257, 1) - 1;
  e.nip = k.GetString(b + 258, 13);
  e.deductionMode = k.GetInt(b + 271, 1);

  for (int s = 0; s < TEntry::kSlots; ++s) e.net[s] = e.vat[s] = 0;

  // Nets start at 273 and VAT amounts at 357, twelve characters each. The net block is one column
  // longer than this loop: the seventh, at 345, is read separately below by the formats that use
  // it.
  if (f <= 8) {
    for (int i = 0; i < 6; ++i) {
      const int slot = RateSlot(i);
      e.net[slot] = k.GetFloat(b + 273 + 12 * i, 12);
      e.vat[slot] = k.GetFloat(b + 357 + 12 * i, 12);
    }
  } else if (f == 9) {
    // Format 9 has a fixed rate order and does not ask RateSlot. Its four further rates lie as net
    // and VAT side by side, 24 characters per pair: slot 8 (j = 2) has its net at 559 and its VAT
    // at 571.
    for (int i = 0; i < 6; ++i) {
      e.net[i] = k.GetFloat(273 + 12 * i, 12);
      e.vat[i] = k.GetFloat(357 + 12 * i, 12);
    }
    for (int j = 0; j < 4; ++j) {
      e.net[6 + j] = k.GetFloat(511 + 24 * j, 12);
      e.vat[6 + j] = k.GetFloat(523 + 24 * j, 12);
    }
  } else {
    for (int c = 0; c < 8; ++c) {
      const int slot = RateSlot(c);
      e.net[slot] = k.GetFloat(273 + 12 * c, 12);
      e.vat[slot] = k.GetFloat(381 + 12 * c, 12);
    }
  }

  if (f <= 9) {
    // The slot moves with the format, 6 up to format 8 and 10 in format 9. This rate has a net
    // only, so its VAT is set to 0.
    const int zeroE = ZeroESlot();
    e.net[zeroE] = k.GetFloat(b + 429, 12);
    e.vat[zeroE] = 0;
  }
  if (f <= 8) {
    e.net[7] = k.GetFloat(b + 441, 12);
    // The place of slot 8 depends on the format, because in formats 3, 6 and 7 position 477 holds
    // the income date. Format 0 reads no net for this slot.
    if (In(f, {3, 6, 7})) e.net[8] = k.GetFloat(b + 345, 12);
    if (In(f, {1, 2, 4, 5, 8})) e.net[8] = k.GetFloat(b + 477, 12);
  } else if (f == 9) {
    e.net[11] = k.GetFloat(477, 12);
    e.net[12] = k.GetFloat(345, 12);
  } else {
    e.net[8] = k.GetFloat(489, 12);
    e.net[9] = k.GetFloat(369, 12);
  }

  if (In(f, {0, 3, 6, 7}))
    e.incomeDate = k.GetDate(b + 477);
  else if (f == 10)
    e.incomeDate = k.GetDate(525);
  else
    e.incomeDate = k.GetDate(b + 489);

  if (In(f, {6, 7})) e.documentTypeCode = k.GetString(489, 3);
  if (f == 7) e.countryCode = k.GetString(492, 3);
  if (In(f, {5, 8, 9})) {
    e.vatTypeCode = k.GetInt(506, 1);
    e.triangular = k.GetInt(507, 1);
  }
  if (In(f, {8, 9})) e.countryCode = k.GetString(508, 3);
  if (f == 9) {
    e.marginFlag = QString::number(k.GetInt(607, 1));
    e.marginPurchase = k.GetFloat(608, 12);
    e.marginSale = k.GetFloat(620, 12);
    e.correctedDocument = k.GetString(632, 20);
    e.documentSymbol = k.GetString(673, 5);
  }
  if (f == 10) {
    e.documentTypeCode = k.GetString(537, 3);
    e.countryCode = k.GetString(540, 3);
  }

  // Date fallbacks: a date before 2000 is one the writing program left out.
  e.entryDate = NotBefore2000(e.entryDate, e.receiptDate);
  e.incomeDate = NotBefore2000(e.incomeDate, e.entryDate);
  e.receiptDate = NotBefore2000(e.receiptDate, e.entryDate);
  e.issueDate = NotBefore2000(e.issueDate, e.entryDate);

  if (In(f, {2, 4, 5, 8, 9})) {
    e.paymentDate = k.GetDate(b + 497);
    e.mp = QString::number(k.GetInt(b + 505, 1));
    // A payment date before the issue date is raised to the issue date, which is why the fallbacks
    // above must come first.
    if (e.paymentDate < e.issueDate) e.paymentDate = e.issueDate;
  } else if (In(f, {3, 6, 7})) {
    // These formats store a number of days from the issue date instead of a payment date. The
    // digit at 485 is one higher than mp: 3 gives 2, while 1 and 0 both give 0.
    e.paymentDate = e.issueDate.addDays(k.GetInt(486, 3));
    const int mp = k.GetInt(485, 1) - 1;
    e.mp = QString::number(mp < 0 ? 0 : mp);
  } else {
    e.paymentDate = e.issueDate;
    e.mp = QStringLiteral("0");
  }
  e.vatMonthDate = e.receiptDate;

  // Step 3.
  const int single = TKsiega::SumSlots(e, h + 9, h + 9);
  // An entry with a single used rate gets that rate's code, for example "23" for slot 8 alone in
  // format 9; none or several give "*".
  e.rateCode = single >= 0 ? SlotCode(single) : QStringLiteral("*");
}

void TLayout0to10::VatType(TKsiega& k, TEntry& e) const {
  e.vatType = 0;
  // The result is not needed here: a code that counts as not given comes back as -1 in
  // vatTypeCode, which opens the way to the document type below.
  if (e.vatTypeCode >= 0) TKsiega::VatTypeFromCodeOrSymbol(e, false);
  const bool hasDocumentType = !e.documentTypeCode.isEmpty();
  if (e.vatTypeCode == -1 && hasDocumentType) k.VatTypeFromDocumentType(e);
  // The variant is asked to decide only when the record had no document type at all; a document
  // type outside the table does not hand the decision over.
  k.FinishVatType(e, e.vatTypeCode == -1 && !hasDocumentType, ZeroESlot());
}
