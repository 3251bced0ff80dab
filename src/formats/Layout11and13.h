#pragma once
// Formats 11 and 13, one family: fourteen rate slots at fixed positions, the
// VAT type from the VAT-type code or the document symbol, the margin values.
// Format 13 adds the contractor's PESEL and VAT-payer flag and writes them
// into Kontrahent_Nip.
#include "formats/LayoutCommon.h"

class TLayout11and13 : public TFourteenSlotLayout {
public:
  using TFourteenSlotLayout::TFourteenSlotLayout;
  // The rate code of slot 0 to 13.
  static QString SlotCode(int slot);

  void Read(TKsiega& ksiega, TEntry& e, QString& sourceKey) const override;
  void VatType(TKsiega& ksiega, TEntry& e) const override;
  void AfterTotals(TKsiega& ksiega, TEntry& e) const override;
  QString InsertStatement(TKsiega& ksiega, TEntry& e) const override;
};
