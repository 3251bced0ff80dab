// The category resolver: the company's group and the file's category, found
// or created once.
#include <gtest/gtest.h>

#include "import/Kategoria.h"
#include "import/LedgerSession.h"

namespace {

// Runs the resolver against a real session database and checks both the ids it hands back and the
// rows it leaves in rv_grupa_klasyfikacji and rv_klasyfikacja. A test sets FirmID, then passes a
// name to GetCategoryId, which returns the category id and writes the group id into its second
// argument. SetUp seeds the counters first, so the exact ids of a first import can be predicted.
// The last test feeds a fixed-width record through ConvertRecord instead.
class KategoriaTest : public ::testing::Test {
protected:
  KategoriaTest() : session(QStringLiteral("kategoria")) {}
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
    // connection.
    ASSERT_TRUE(session.connected);
    // Counters that stand apart from the keys, so that an id shows its source.
    session.db.Exec(QStringLiteral("insert into RV_MaxValues (id, value) values (11, 40), (10, 70)"));
  }
  int Count(const QString& table) const {
    return session.db.Scalar(QStringLiteral("select count(*) from ") + table).toInt();
  }
  LedgerSession session;
};

TEST_F(KategoriaTest, FirstImportCreatesGroupAndCategoryFromTheCounters) {
  TKategoria k;
  k.FirmID = LedgerSession::kCompany;
  int group = 0;
  const int id = k.GetCategoryId(QStringLiteral("Sprzedaz 05.rvm"), group);
  // A new id is the stored counter plus one: counter 11 goes from 40 to 41 for the group, counter
  // 10 from 70 to 71 for the category.
  EXPECT_EQ(group, 41);
  EXPECT_EQ(id, 71);
  const auto groups = session.db.Rows(QStringLiteral("select id, nazwa::text, id_firmy from rv_grupa_klasyfikacji"));
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0], (QVariantList{41, QStringLiteral("Zapisy importowane"), LedgerSession::kCompany}));
  const auto categories = session.db.Rows(
      QStringLiteral("select id, id_korzenia, id_grupy_klasyfikacji, nazwa::text, poziom from rv_klasyfikacja"));
  ASSERT_EQ(categories.size(), 1);
  EXPECT_EQ(categories[0], (QVariantList{71, 0, 41, QStringLiteral("Sprzedaz 05.rvm"), 1}));
}

TEST_F(KategoriaTest, FoundAgainByALaterResolverPerCompany) {
  session.db.Exec(QStringLiteral("insert into firma (id_firmy, nazwa, rv_id_rodzaju) values (8, 'Druga', 1)"));
  const QString names[] = {QStringLiteral("O'Neil.rvm"), QStringLiteral("Zakupy.rvm")};
  int first[2][2] = {};  // [company][name] category ids
  int groups[2] = {};
  for (int round = 0; round < 2; ++round) {
    for (int c = 0; c < 2; ++c) {
      // A new resolver for each company and round starts with an empty cache, so round 1 can only
      // get the ids of round 0 from the database.
      TKategoria k;
      k.FirmID = c == 0 ? LedgerSession::kCompany : 8;
      for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(QString(QStringLiteral("round %1 company %2 ")).arg(round).arg(k.FirmID).toStdString() +
                     names[n].toStdString());
        int group = 0;
        const int id = k.GetCategoryId(names[n], group);
        if (round == 0 && n == 0) groups[c] = group;
        EXPECT_EQ(group, groups[c]);
        if (round == 0)
          first[c][n] = id;
        else
          EXPECT_EQ(id, first[c][n]);
      }
    }
  }
  EXPECT_NE(groups[0], groups[1]);
  EXPECT_EQ(Count(QStringLiteral("rv_grupa_klasyfikacji")), 2);
  EXPECT_EQ(Count(QStringLiteral("rv_klasyfikacja")), 4);
  // The doubled quote is SQL escaping for O'Neil.rvm; the name is stored once for each of the two
  // companies.
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja where nazwa = 'O''Neil.rvm'")).toInt(),
            2);
}

TEST_F(KategoriaTest, GroupIsLookedUpOncePerResolver) {
  TKategoria k;
  k.FirmID = LedgerSession::kCompany;
  int group = 0;
  k.GetCategoryId(QStringLiteral("a.rvm"), group);
  EXPECT_EQ(k.FindGroupId(LedgerSession::kCompany), group);
  EXPECT_EQ(k.FindGroupId(8), -1);
  // Renamed behind the resolver's back: the cached id still serves it.
  session.db.Exec(QStringLiteral("update rv_grupa_klasyfikacji set nazwa = 'inna'"));
  int again = 0;
  k.GetCategoryId(QStringLiteral("b.rvm"), again);
  EXPECT_EQ(again, group);
  EXPECT_EQ(Count(QStringLiteral("rv_grupa_klasyfikacji")), 1);
  // The failed lookup for company 8 left no entry, so a miss isn't cached.
  ASSERT_EQ(k.GroupCache.size(), 1u);
}

TEST_F(KategoriaTest, OutsideImportModeTheDosGroup) {
  // The mode decides the group's name, so it has to be set before the first lookup.
  session.host.importMode = false;
  TKategoria k;
  k.FirmID = LedgerSession::kCompany;
  int group = 0;
  k.GetCategoryId(QStringLiteral("kat.dbf"), group);
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select nazwa::text from rv_grupa_klasyfikacji where id = %1").arg(group))
                .toString(),
            QStringLiteral("Kategorie ZQ-Rovel dla DOS"));
}

TEST_F(KategoriaTest, DosCategoryRecord) {
  TKategoria k;
  EXPECT_EQ(k.TableCode, QStringLiteral("kf"));
  EXPECT_EQ(k.RecordSize, 60);
  k.FirmID = LedgerSession::kCompany;
  // The widths add up to RecordSize: 8 for the right-aligned key, 50 for the padded name and 2 for
  // the line end make 60.
  k.Record = QStringLiteral("      42") + QStringLiteral("Usługi O'Neila").leftJustified(50, QLatin1Char(' ')) +
             QStringLiteral("\r\n");
  QString key, newKey;
  const int id = k.ConvertRecord(key, newKey);
  EXPECT_EQ(key, QStringLiteral("42"));
  EXPECT_EQ(newKey, QString::number(id));
  // The padding is trimmed and the apostrophe becomes a backtick, whereas GetCategoryId keeps the
  // apostrophe in a file name.
  EXPECT_EQ(session.db.Scalar(QStringLiteral("select nazwa::text from rv_klasyfikacja where id = %1").arg(id)).toString(),
            QStringLiteral("Usługi O`Neila"));
}

}  // namespace
