#pragma once
// Formats 12 and 14, one family: eight rate columns placed by the wizard's
// rate order, single nets for NP, ZW and slot 13, the VAT type from the
// document-type code. Format 14 adds the contractor's VAT-payer flag and
// PESEL and writes them into Kontrahent_Nip.
#include "formats/LayoutCommon.h"

class TLayout12and14 : public TFourteenSlotLayout {
public:
  using TFourteenSlotLayout::TFourteenSlotLayout;
  // The slot whose amounts an "RR" document moves into the n5, v5 pair: the
  // rate "5", as in format 10, whose statement lists the same rate columns.
  static constexpr int kRrSlot = 5;
  // The rate code of slot 0 to 13 ("" for a slot without one).
  static QString SlotCode(int slot);

  void Read(TKsiega& ksiega, TEntry& e, QString& sourceKey) const override;
  void VatType(TKsiega& ksiega, TEntry& e) const override;
  void AfterTotals(TKsiega& ksiega, TEntry& e) const override;
  QString InsertStatement(TKsiega& ksiega, TEntry& e) const override;
};
