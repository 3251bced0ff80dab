#pragma once
// Formats 11 and 13, one family: fourteen rate slots at fixed positions, the
// VAT type from the VAT-type code or the document symbol, the margin values.
// Format 13 adds the contractor's PESEL and VAT-payer flag and writes them
// into Kontrahent_Nip.
#include "import/Ksiega.h"

class TLayout11and13 : public TEntryLayout {
public:
  explicit TLayout11and13(int format) : format_(format) {}
  int Format() const { return format_; }
  static constexpr int kZeroESlot = 10;
  // The rate code of slot 0 to 13.
  static QString SlotCode(int slot);

  void Read(TKsiega& ksiega, TEntry& e, QString& sourceKey) const override;
  void VatType(TKsiega& ksiega, TEntry& e) const override;
  int CorrectionSlots() const override { return 14; }
  void AfterTotals(TKsiega& ksiega, TEntry& e) const override;
  QString InsertStatement(TKsiega& ksiega, TEntry& e) const override;

private:
  int format_;
};
