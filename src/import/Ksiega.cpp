// The ledger-entry converter: construction (ledger kind, the file's
// classification), layout detection, dispatch by format and the shared pieces
// of steps 2 to 5 that every layout family uses.
#include "import/Ksiega.h"

#include "core/Data.h"
#include "import/ImportHost.h"
#include "import/Kategoria.h"
#include "import/Layout0to10.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"

TKsiega* CurrentKsiega = nullptr;

namespace {

// The file-name part of a path as the user chose it, extension included: the
// name after the last path separator of this platform; elsewhere a
// backslash or a colon is part of the name.
QString FileNamePart(const QString& path) {
  // Starting at -1 makes a path without a separator come back whole, since the cut then begins at
  // 0.
  qsizetype cut = -1;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path.at(i);
#ifdef Q_OS_WIN
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) cut = i;
#else
    if (c == QLatin1Char('/')) cut = i;
#endif
  }
  return path.mid(cut + 1);
}

// Tells the format from the line length alone. The result 0 is not an error: ConvertRecord passes
// it to the shared layout of formats 0 to 10.
int FormatOfRecordSize(int recordSize) {
  switch (recordSize) {
    case 498: return 1;
    case 507: return 2;
    case 490: return 3;
    case 537: return 4;
    case 509: return 5;
    case 493: return 6;
    case 496: return 7;
    case 512: return 8;
    case 678: return 9;
    case 544: return 10;
    case 692: return 11;
    case 556: return 12;
    case 713: return 13;
    case 569: return 14;
    default: return 0;
  }
}

const QString kMpWarning = QStringLiteral(
    "Program nie otrzymuje informacji czy importowany dokument jest fakturą MP. Informacja ta jest niezbędna dla "
    "prawidłowego wyglądu rejestrów VAT oraz wyliczenia podatku VAT.\n"
    "Jeśli wśród importowanych dokumentów są faktury MP to należy po wykonaniu importu odnaleźć je i zaznaczyć dla "
    "nich znacznik MP !");

}  // namespace

TKsiega::TKsiega(int companyId) {
  FirmID = companyId;
  OpenQuery(&DataM->IntegratedCommand,
            QStringLiteral("select rv_id_rodzaju from firma where id_firmy = ") + QString::number(companyId),
            QStringLiteral("i"), &LedgerKind);
  try {
    Init();
  } catch (...) {
    // A half-built converter is never destroyed, so its resolver goes here.
    delete CurrentKategoria;
    CurrentKategoria = nullptr;
    throw;
  }
}

void TKsiega::Init() {
  TableCode = QStringLiteral("kx");
  CurrentKategoria = new TKategoria();
  CurrentKategoria->FirmID = FirmID;
  // The category is named after the host's path, not the file name handed to the run, so the host
  // must be set before construction.
  const QString path = ImportHost() ? ImportHost()->EntryFilePath() : QString();
  CategoryId = CurrentKategoria->GetCategoryId(FileNamePart(path), CategoryGroupId);
  // Stands until ReadHeader finds the end of the first line.
  RecordSize = 486;
}

TKsiega::~TKsiega() {
  if (ImportHost() && ImportHost()->ImportMode() && CurrentKategoria) {
    delete CurrentKategoria;
    CurrentKategoria = nullptr;
  }
  // Clears the global only if it points to this object, so destroying another converter leaves the
  // current one in place.
  if (CurrentKsiega == this) CurrentKsiega = nullptr;
}

// Takes the position of the first carriage return as the record size: one at offset 507 gives size
// 507 and format 2. Only the first 1000 bytes are searched; if none is found, or the read yields
// nothing, the earlier size stays.
void TKsiega::ReadHeader(int fileHandle) {
  char buffer[1000];
  const int count = FileRead(fileHandle, buffer, static_cast<int>(sizeof buffer));
  for (int i = 2; i < count; ++i) {
    if (buffer[i] == '\r') {
      RecordSize = i;
      break;
    }
  }
  // Lines of 651 to 678 characters all count as 678, so a first line of 660 is still format 9.
  if (RecordSize >= 651 && RecordSize <= 678) RecordSize = 678;
  FileFormat = FormatOfRecordSize(RecordSize);
  if (FileFormat == 0 || FileFormat == 1) MessageBox(kMpWarning, QStringLiteral("Uwaga !"), 48);
}

int TKsiega::ConvertRecord(QString& sourceKey, QString& newKey) {
  switch (FileFormat) {
    case 11: return ConvertRecordV11(sourceKey, newKey);
    case 12: return ConvertRecordV12(sourceKey, newKey);
    case 13: return ConvertRecordV13(sourceKey, newKey);
    case 14: return ConvertRecordV14(sourceKey, newKey);
    default: return ImportEntry(TLayout0to10(FileFormat), sourceKey, newKey);
  }
}

bool TKsiega::IsEuCountry(const QString& countryCode) {
  // The readers have already turned apostrophes into backticks; doubling keeps
  // any other caller's text inside its literal too.
  QString code = countryCode;
  code.replace(QLatin1Char('\''), QStringLiteral("''"));
  int scratch = 0;
  // Only the presence of a row matters, so the value read is ignored. A country code not in the
  // table counts as outside the EU.
  DataSetPtr found = OpenQuery(nullptr,
                               QStringLiteral("select 1 from KRAJE where SYM_KRAJU = '") + code +
                                   QStringLiteral("' and KRAJUE=1"),
                               QStringLiteral("I"), &scratch);
  return found != nullptr;
}

// The separator is a global setting, so the old one is kept in the entry for restoring it
// afterwards.
void TKsiega::SetPointSeparator(TEntry& e) {
  e.savedSeparator = DecimalSeparator();
  SetDecimalSeparator(QLatin1Char('.'));
}

// Turns the entry's column into the one for the company's ledger kind and sets the VAT variant,
// transfer mask and deduction mode with it. An entry without VAT loses its register and deduction
// and keeps its column.
void TKsiega::LedgerColumnByKind(TEntry& e) {
  if (e.deductionMode == 3) e.deductionMode = 4;
  if (e.noVat == 1) {
    e.registerId = 0;
    e.deductionMode = 0;
    return;
  }

  // Copied because e.ledgerColumn is overwritten below while the mask still depends on the
  // original. For kind 2, column 10 becomes 2 with mask "2", and column 11 becomes 2 with mask
  // "4".
  const int column = e.ledgerColumn;
  const auto set = [&e](const char* variant, const char* mask) {
    e.vat7Variant = QString::fromLatin1(variant);
    e.transferMask = QString::fromLatin1(mask);
  };
  // A deduction mode already chosen is kept; only 0 is raised to 1.
  const auto deductWhenNone = [&e] {
    if (e.deductionMode == 0) e.deductionMode = 1;
  };

  switch (LedgerKind) {
    case 1:
    case 2:
      if (column == 7 || column == 8) {
        if (LedgerKind == 2) e.ledgerColumn = 1;
        e.deductionMode = 0;
        set("1", "1");
      } else if (column == 10 || column == 11 || column == 12 || column == 14) {
        if (LedgerKind == 2) e.ledgerColumn = 2;
        deductWhenNone();
        set("2", column == 10 ? "2" : "4");
      } else {
        set("0", "0");
      }
      break;
    case 3:
      // Kind 3 puts columns below 10 under the lump-sum rate index and everything else under 0.
      if (column < 10) {
        e.ledgerColumn = LumpSumRateIndex;
        e.deductionMode = 0;
        set("1", "1");
      } else {
        e.ledgerColumn = 0;
        deductWhenNone();
        set("2", "2");
      }
      break;
    default:
      break;
  }
}

// A variant not listed, such as the "0" set by LedgerColumnByKind, leaves the VAT type as it was.
// Variant "1" gives 3 if the zeroESlot net is filled, otherwise 1.
void TKsiega::VatTypeFromVariant(TEntry& e, int zeroESlot) const {
  const QString& v = e.vat7Variant;
  if (v.isEmpty())
    e.vatType = 0;
  else if (v == QLatin1String("1"))
    e.vatType = e.net[zeroESlot] != 0 ? 3 : 1;
  else if (v == QLatin1String("2") || v == QLatin1String("3"))
    e.vatType = 4;
  else if (v == QLatin1String("4") || v == QLatin1String("5"))
    e.vatType = 5;
}

// For types 2 and 3 the net in slot 3 moves to zeroESlot, but only if that slot is empty, so an
// amount already there is not overwritten. With 100 in slot 3 the result is 100 in zeroESlot and 0
// in slot 3.
void TKsiega::ZeroEMove(TEntry& e, int zeroESlot) const {
  if ((e.vatType == 3 || e.vatType == 2) && e.net[zeroESlot] == 0) {
    e.net[zeroESlot] = e.net[3];
    e.net[3] = 0;
    e.rateCode = QStringLiteral("0E");
  }
}

// The comparison is exact and case-sensitive, which keeps "FZ" and "FZk" apart.
bool OneOf(const QString& text, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (text == QLatin1String(t)) return true;
  return false;
}

// Returns the index of the only slot with a net amount, or -1 for none or several: nets 0, 100, 0
// give 1, while 100, 50 give -1. noVat stays 1 only if net and VAT are zero in the first flagSlots
// slots. Both counts must fit the arrays.
int TKsiega::SumSlots(TEntry& e, int sumSlots, int flagSlots) {
  e.netSum = e.vatSum = 0;
  e.noVat = 1;
  int found = -1, count = 0;
  for (int s = 0; s < sumSlots; ++s) {
    if (e.net[s] != 0) {
      found = s;
      ++count;
    }
    e.netSum += e.net[s];
    e.vatSum += e.vat[s];
  }
  for (int s = 0; s < flagSlots; ++s)
    if (e.net[s] != 0 || e.vat[s] != 0) e.noVat = 0;
  return count == 1 ? found : -1;
}

// Ordinary documents go by their numeric code and corrections by their symbol. True is returned
// only for an unknown code, which is also marked with -1; an unknown symbol leaves the type
// unchanged and returns false.
bool TKsiega::VatTypeFromCodeOrSymbol(TEntry& e, bool type7) {
  const QString five = QStringLiteral("5");
  if (e.correctionFlag == 0) {
    switch (e.vatTypeCode) {
      case 1:
        e.vatType = type7 ? 7 : 4;
        if (type7) e.vat7Variant = five;
        return false;
      case 2:
        e.vatType = 5;
        e.vat7Variant = five;
        return false;
      case 3: e.vatType = 1; return false;
      case 4: e.vatType = 2; return false;
      case 5: e.vatType = 3; return false;
      default:
        e.vatTypeCode = -1;
        return true;
    }
  }
  const QString& s = e.documentSymbol;
  if (OneOf(s, {"FV", "FVk", "RZ", "PR", "PRk", "DRS", "FM", "FMk"})) {
    e.vatType = 1;
  } else if (OneOf(s, {"FW"})) {
    e.vatType = 3;
  } else if (OneOf(s, {"FZ"})) {
    e.vatType = type7 ? 7 : 4;
  } else if (OneOf(s, {"FZk", "FR"})) {
    e.vatType = 4;
  } else if (OneOf(s, {"FRk", "FZUE", "FN"})) {
    e.vatType = 5;
    e.vat7Variant = five;
  } else if (OneOf(s, {"FUE"})) {
    e.vatType = 2;
  }
  return false;
}

// Returns false for an unknown code, with vatTypeCode -1 and type 0. "RA" also gives type 0 but
// counts as recognised.
bool TKsiega::VatTypeFromDocumentType(TEntry& e) {
  const QString& code = e.documentTypeCode;
  e.vatTypeCode = 0;
  if (OneOf(code, {"FV", "FRR", "SAD"})) {
    e.vatType = 4;
  } else if (OneOf(code, {"RA"})) {
    e.vatType = 0;
  } else if (OneOf(code, {"WU"})) {
    e.vatType = 5;
    e.vat7Variant = QStringLiteral("5");
  } else if (OneOf(code, {"WUT"})) {
    e.vatType = 5;
    e.triangular = 1;
  } else if (OneOf(code, {"WD"})) {
    e.vatType = 2;
  } else if (OneOf(code, {"WDT"})) {
    e.vatType = 2;
    e.triangular = 1;
  } else if (OneOf(code, {"FVK"})) {
    // The country decides: "PL" gives 1, a country flagged as EU gives 2, others 3. The database
    // is asked only when the code is not "PL".
    e.vatType = e.countryCode == QLatin1String("PL") ? 1 : IsEuCountry(e.countryCode) ? 2 : 3;
  } else if (OneOf(code, {"EXP"})) {
    e.vatType = 3;
  } else {
    e.vatTypeCode = -1;
    e.vatType = 0;
    return false;
  }
  return true;
}

// The order matters: the variant settles the type, ZeroEMove depends on that type, and the EU flag
// follows from it. Outside ledger mode the variant decides even if variantDecides is false.
void TKsiega::FinishVatType(TEntry& e, bool variantDecides, int zeroESlot) const {
  if (variantDecides || !ImportHost()->LedgerMode()) VatTypeFromVariant(e, zeroESlot);
  ZeroEMove(e, zeroESlot);
  e.eu = e.vatType == 2 || e.vatType == 5;
}

