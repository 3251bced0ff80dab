#pragma once
// Formats 0 to 10, which TKsiega::ConvertRecord imports itself.
#include "import/Ksiega.h"

class TLayout0to10 : public TEntryLayout {
public:
  explicit TLayout0to10(int format) : format_(format) {}
  int Format() const { return format_; }
  int NameShift() const { return format_ == 4 ? 30 : 0; }                      // b
  int SlotShift() const { return format_ == 9 ? 4 : format_ == 10 ? 2 : 0; }  // h
  int ZeroESlot() const { return SlotShift() + 6; }
  // The rate code of a slot in this format ("" for a slot without one).
  QString SlotCode(int slot) const;

  // Layout0to10.cpp: steps 2, 3 and 5.
  void Read(TKsiega& ksiega, TEntry& e, QString& sourceKey) const override;
  void VatType(TKsiega& ksiega, TEntry& e) const override;
  int CorrectionSlots() const override { return 13; }  // net slots 0 to 12
  // Layout0to10Insert.cpp: steps 12 and 13.
  QString InsertStatement(TKsiega& ksiega, TEntry& e) const override;
  void Deferred(TKsiega& ksiega, TEntry& e) const override;

private:
  int format_;
};
