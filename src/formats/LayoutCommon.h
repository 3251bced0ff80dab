#pragma once
// Pieces that the layout families share: the fields every layout keeps at
// the same positions, the slot sums, the VAT type from a VAT-type code or a
// document symbol, and the end of the insert statement.
#include <QString>
#include <initializer_list>

#include "import/Ksiega.h"

// Formats 11 to 14: fourteen rate slots, slot 10 the 0E slot.
class TFourteenSlotLayout : public TEntryLayout {
public:
  explicit TFourteenSlotLayout(int format) : format_(format) {}
  int Format() const { return format_; }
  static constexpr int kZeroESlot = 10;
  int CorrectionSlots() const override { return 14; }

protected:
  int format_;
};

// sourceKey first, then the fields at 10 to 271 that every layout of formats
// 10 to 14 holds at the same place.
void ReadCommonFields(const TKsiega& k, TEntry& e, QString& sourceKey);

bool OneOf(const QString& text, std::initializer_list<const char*> texts);

// Step 3: net and VAT sums over slots 0 to sumSlots - 1; the no-VAT flag over
// slots 0 to flagSlots - 1. Returns the one summed slot that holds a net, or
// -1 when none or several do.
int SumSlots(TEntry& e, int sumSlots, int flagSlots);

// Step 5 by the VAT-type code (correction flag 0) or, for other documents, by
// the document symbol; type7 is the layout's type-7 flag. Returns true when
// the code counts as not given (the code then becomes -1).
bool VatTypeFromCodeOrSymbol(TEntry& e, bool type7);

// The values after the rate values, from wartosc to trojstronna and the
// closing parenthesis.
QString TailValues(const TEntry& e);
