/*
 * Checks that GetBrowserInfo finds descriptors by id in the Browsers table and returns null for an
 * id that is not there. Where an id stands twice, the earlier row is the one returned. The second
 * argument decides whether a missing id is also reported in a message box, which FakeHost records
 * in place of showing it, so a test creates the host before such a lookup.
 */
#include <gtest/gtest.h>

#include "core/Globalspecific.h"
#include "fixtures/CaseName.h"
#include "fixtures/FakeHost.h"

namespace {

struct Lookup {
  int id;
  const char* table;
  const char* key;
  int flag;
};

class RegistryLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(RegistryLookup, FindsTheFirstDescriptorWithTheId) {
  const Lookup& c = GetParam();
  FakeHost host;
  const bInfo* info = GetBrowserInfo(c.id, true);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Table, QString::fromUtf8(c.table));
  EXPECT_EQ(info->Key, QString::fromUtf8(c.key));
  EXPECT_EQ(info->Flag, c.flag);
  EXPECT_EQ(info->Status, QStringLiteral("STATUS"));
  EXPECT_EQ(info->Unnamed, 0);
  // The lookup asked for a message, so an empty list shows that a found id raises none.
  EXPECT_TRUE(host.boxes.empty());
}

// Ids 8 and 102 share a table, so a table name does not identify a descriptor. The trailing blank
// in "RV_V_HISTORIA2 " is part of the stored value.
INSTANTIATE_TEST_SUITE_P(
    Browsers, RegistryLookup,
    ::testing::Values(Lookup{4, "RV_V_kontrahent", "id_kontrahenta", 8}, Lookup{2, "Banki", "id_banku", -1},
                      // 59 and 46 stand twice; the earlier row wins.
                      Lookup{59, "rv_wyposazenie", "id", 19}, Lookup{46, "rachunek_pracownika", "id_rachunku", -1},
                      Lookup{8, "rv_zapis", "id", 0}, Lookup{102, "rv_zapis", "id", 0},
                      Lookup{3, "firma", "id_firmy", 13}, Lookup{36, "RV_dokument_finansowy df", "ID_Dokumentu_finansowego", 6},
                      Lookup{113, "rv_rozrachunek r", "r.id", -1}, Lookup{112, "RV_V_ROZRACHUNKI", "z.id", -1},
                      Lookup{138, "RV_V_HISTORIA2 ", "id", -1}, Lookup{140, "RV_ZAPIS", "id", -1},
                      Lookup{1, "RV_udzialowiec", "id", -1}, Lookup{136, "PARDO_ROVEL", "id", -1}),
    [](const auto& info) { return CaseName("id" + std::to_string(info.param.id) + "_" + info.param.table); });

TEST(Registry, LaterDuplicateRowsAreKeptButNeverFound) {
  const bInfo* first = GetBrowserInfo(59, false);
  int rowsWith59 = 0;
  const bInfo* later = nullptr;
  // Stops at the second row with id 59 and ignores further ones.
  for (const bInfo& b : Browsers)
    if (b.ID == 59 && ++rowsWith59 == 2) later = &b;
  ASSERT_NE(later, nullptr);
  // This row differs from the one found in letter case and in its flag, -1 against 19, so a change
  // in the order of the table would alter what a lookup returns.
  EXPECT_EQ(later->Table, QStringLiteral("RV_WYPOSAZENIE"));
  EXPECT_EQ(later->Flag, -1);
  // Comparing addresses is meaningful because both pointers lead into the same table.
  EXPECT_LT(first, later);
}

struct Missing {
  int id;
  bool showMessage;
};

class RegistryMissing : public ::testing::TestWithParam<Missing> {};

TEST_P(RegistryMissing, GivesNullAndTellsOnlyWhenAsked) {
  const Missing& c = GetParam();
  FakeHost host;
  host.boxAnswers = {mb::IDCANCEL};  // the button pressed does not matter
  EXPECT_EQ(GetBrowserInfo(c.id, c.showMessage), nullptr);
  if (!c.showMessage) {
    EXPECT_TRUE(host.boxes.empty());
    return;
  }
  // Asserted before indexing, as boxes[0] would not exist if no message was shown.
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, QStringLiteral("Brak browsera ID = ") + QString::number(c.id));
  EXPECT_EQ(host.boxes[0].caption, QStringLiteral("Błąd"));
  EXPECT_EQ(host.boxes[0].flags, 17);
}

// Covers zero, a negative id and a large one; for -1 the text ends in "ID = -1".
INSTANTIATE_TEST_SUITE_P(Browsers, RegistryMissing,
                         ::testing::Values(Missing{0, false}, Missing{7777, false}, Missing{0, true},
                                           Missing{7777, true}, Missing{-1, true}),
    [](const auto& info) {
      return CaseName(info.index, "id" + std::to_string(info.param.id) + (info.param.showMessage ? "_told" : "_silent"));
    });

TEST(Registry, ColumnsAndRelationsReferToDescriptors) {
  EXPECT_EQ(BrowserColumns[1].Caption, QStringLiteral("Nazwa pełna"));
  EXPECT_EQ(BrowserColumns[4].Caption, QStringLiteral("Imię"));
  EXPECT_EQ(BrowserColumns[6].Flag, 1);
  EXPECT_EQ(BrowserRelations[1].Column, QStringLiteral("art_id_typu"));
  EXPECT_EQ(BrowserRelations[1].BrowserID2, 30);
}

}  // namespace
