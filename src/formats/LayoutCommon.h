#pragma once
// Pieces that the layout families of formats 11 to 14 share: the fields every
// layout keeps at the same positions and the end of the insert statement.
#include <QString>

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

// The values after the rate values, from wartosc to trojstronna and the
// closing parenthesis.
QString TailValues(const TEntry& e);
