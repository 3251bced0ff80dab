#pragma once
// The ledger-entry converter: reads an entry file's records and imports each
// as one ledger entry (one RV_ZAPIS row and two classification rows).
//
// The import of one entry runs fourteen steps:
//   1 dispatch by format, 2 field reading and date fallbacks, 3 sums, no-VAT
//   flag and rate code, 4 ledger column by ledger kind, 5 VAT type, 6 VAT
//   register choice, 7 numbering, 8 contractor, 9 entry key and correction
//   flag, 10 duplicate check, 11 direction, totals and margin method, 12 entry
//   row insert, 13 deferred correction update, 14 classification rows.
// Every layout family reads its records its own way (steps 2, 3), decides the
// VAT type its own way (step 5) and builds its own insert (step 12); the other
// steps are shared and written once, in TKsiega::ImportEntry.
#include <QChar>
#include <QDate>
#include <QString>
#include <initializer_list>

#include "import/Convert.h"

class TKategoria;

// The working values of one entry; a fresh one for every record.
struct TEntry {
  static constexpr int kSlots = 15;

  QDate entryDate, receiptDate, issueDate, incomeDate, paymentDate, vatMonthDate;
  QString documentNumber, contractorName, contractorAddress, nip, description, remarks;
  double amount = 0;
  int ledgerColumn = 0;
  int correctionFlag = 0;  // document kind minus 1 until steps 6 and 9 settle it
  int deductionMode = 0;

  double net[kSlots] = {};
  double vat[kSlots] = {};
  double netSum = 0, vatSum = 0;
  int noVat = 1;
  QString rateCode;

  QString vat7Variant;
  QString transferMask;
  int vatTypeCode = -1;
  QString documentTypeCode;
  QString documentSymbol;
  QString countryCode;
  int triangular = 0;
  QString mp = QStringLiteral("0");
  QString marginFlag = QStringLiteral("0");
  double marginSale = 0, marginPurchase = 0;
  QString correctedDocument;
  int vatType = 0;
  bool eu = false;

  int registerId = 0;
  int ledgerNumber = 0, registerNumber = 0;
  int contractorKey = 0;
  int entryKey = 0;
  int direction = 0;
  double value = 0;
  int netGross = 0;
  int marginMethod = 0;

  // Layouts that carry them: the contractor's PESEL and VAT-payer flag, and
  // the text written to Kontrahent_Nip when it is not the NIP itself.
  QString pesel;
  int vatPayer = 0;
  QString nipValue;
  bool hasNipValue = false;

  // Format 10 and the family of 12 and 14: amounts moved out of their slots
  // at step 12.
  double expAmount = 0;
  double rrNet = 0, rrVat = 0;

  QChar savedSeparator;
};

class TKsiega;

bool OneOf(const QString& text, std::initializer_list<const char*> texts);

// One family of layouts: what it does its own way.
class TEntryLayout {
public:
  virtual ~TEntryLayout() = default;
  // Steps 2 and 3. Sets sourceKey first, then reads every field.
  virtual void Read(TKsiega& ksiega, TEntry& e, QString& sourceKey) const = 0;
  // Step 5 (only when the no-VAT flag is 0).
  virtual void VatType(TKsiega& ksiega, TEntry& e) const = 0;
  // The net slots that step 9 tests for a negative amount: 0 to this - 1.
  virtual int CorrectionSlots() const = 0;
  // After step 11: the family's margin rule and Kontrahent_Nip value.
  virtual void AfterTotals(TKsiega& ksiega, TEntry& e) const {}
  // Step 12: the complete insert statement.
  virtual QString InsertStatement(TKsiega& ksiega, TEntry& e) const = 0;
  // Step 13.
  virtual void Deferred(TKsiega& ksiega, TEntry& e) const {}
};

class TKsiega : public TConvert {
public:
  explicit TKsiega(int companyId);
  ~TKsiega() override;

  void ReadHeader(int fileHandle) override;
  int ConvertRecord(QString& sourceKey, QString& newKey) override;

  int ConvertRecordV11(QString& sourceKey, QString& newKey);
  int ConvertRecordV12(QString& sourceKey, QString& newKey);
  int ConvertRecordV13(QString& sourceKey, QString& newKey);
  int ConvertRecordV14(QString& sourceKey, QString& newKey);

  // True when the country table holds the code with its EU mark.
  bool IsEuCountry(const QString& countryCode);

  // Runs steps 2 to 14 of one record with the family's own parts.
  int ImportEntry(const TEntryLayout& layout, QString& sourceKey, QString& newKey);

  // Shared steps, for the families.
  void SetPointSeparator(TEntry& e);           // step 2.1: save and set "."
  void LedgerColumnByKind(TEntry& e);          // step 4 (no-VAT flag 0 only)
  // Step 3: net and VAT sums over slots 0 to sumSlots - 1, the no-VAT flag
  // over slots 0 to flagSlots - 1. Returns the one summed slot that holds a
  // net, or -1 when none or several do.
  static int SumSlots(TEntry& e, int sumSlots, int flagSlots);
  // Step 5 pieces. By the VAT-type code (correction flag 0) or, for other
  // documents, by the document symbol; type7 is the layout's type-7 flag.
  // True when the code counts as not given (the code then becomes -1).
  static bool VatTypeFromCodeOrSymbol(TEntry& e, bool type7);
  // By the document-type code; a code outside the table sets the VAT-type
  // code back to -1 and returns false.
  bool VatTypeFromDocumentType(TEntry& e);
  void VatTypeFromVariant(TEntry& e, int zeroESlot) const;
  void ZeroEMove(TEntry& e, int zeroESlot) const;
  // The end of step 5: the variant decides when asked to or in register mode,
  // then the 0E move and the EU flag.
  void FinishVatType(TEntry& e, bool variantDecides, int zeroESlot) const;
  void RegisterChoice(TEntry& e);              // step 6
  void Numbering(TEntry& e);                   // step 7
  void Contractor(TEntry& e);                  // step 8 (uses e.pesel, e.vatPayer)
  int EntryKey(TEntry& e, QString& newKey, int correctionSlots);  // step 9; -1 on failure
  int DuplicateCheck(TEntry& e);               // step 10: 0 go on, 1 declined, -2 cancel
  void Totals(TEntry& e);                      // step 11
  void Classify(TEntry& e);                    // step 14

  // Pieces of the insert statement (step 12).
  static QString InsertHead();                 // "insert into rv_zapis (ID, ... Typ_Kontrahenta,"
  QString CommonValues(const TEntry& e) const; // "values (" ... ",'K',"
  static QString Pair(double net, double vat); // "n,v," or "null,null,"
  static QString Single(double net);           // "n," or "null,"
  static QString Date(const QDate& d);         // yyyyMMdd
  static QString Num(double v);                // FloatToStr

  int CategoryId = 0;
  int LedgerKind = 0;
  int FileFormat = 0;
  int CategoryGroupId = 0;

private:
  void Init();
};

extern TKsiega* CurrentKsiega;
