// The contractor resolver: cache, lookups, dialog, new rows, address split.
#include <gtest/gtest.h>

#include <random>

#include "import/Kontrahent.h"
#include "import/LedgerSession.h"
#include "platform/Win1250.h"

namespace {

// Checks the contractor resolver in two layers. The static helpers NipDigits and SplitAddress and
// the cache class run on their own, while FindOrAdd, FindOrAddBankAccount and ConvertRecord run
// against a LedgerSession whose tables are filled with plain SQL. A FindOrAdd call tries the
// cache, then the database, then the dialog or an insert, and the tests tell which stage answered
// by using ids that exist in one place alone, by deleting rows between calls, or by counting the
// questions recorded by the host. The fixture must open the session and set FirmID before the
// resolver is used, and table-driven tests call Reset between rows because links outlive a call.
TEST(NipDigits, KeepsTheFirstTenDigits) {
  // Digits are gathered across letters, blanks and dashes, so "1a2b3" gives "123". Fourteen digits
  // are cut to the first ten, and nine stay nine without padding. A text without a digit gives an
  // empty result, which the look-ups treat as having no tax number.
  struct Case {
    const char* nip;
    const char* digits;
  } cases[] = {
      {"PL 123-456-78-90", "1234567890"},
      {"12345678901234", "1234567890"},
      {"brak", ""},
      {"", ""},
      {"DE 123456789", "123456789"},
      {"1a2b3", "123"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TKontrahent::NipDigits(QString::fromUtf8(c.nip)), QString::fromUtf8(c.digits)) << c.nip;
}

TEST(SplitAddress, PostalCodeAndStreetMarkers) {
  // A code of the shape 00-950 is taken out wherever it stands, then a street marker divides the
  // rest. In the second row the code sits in the middle, so the text after it becomes the town and
  // the text before it the street, with the comma dropped. In the fourth row the split falls at
  // "al." although "os." stands earlier. Without code and marker the whole text is the street.
  struct Case {
    const char* address;
    const char* postal;
    const char* town;
    const char* street;
  } cases[] = {
      {"00-950 Warszawa, ul. Długa 5", "00-950", "Warszawa", "ul. Długa 5"},
      {"ul. Długa 5, 00-950 Warszawa", "00-950", "Warszawa", "ul. Długa 5"},
      {"Rynek 1", "", "", "Rynek 1"},
      {"Kraków os. Zielone 3 al. X", "", "Kraków os. Zielone 3", "al. X"},
      {"Łódź, UL. Piotrkowska 1", "", "Łódź", "UL. Piotrkowska 1"},
      {"Gdańsk Oś. Morskie 4", "", "Gdańsk", "Oś. Morskie 4"},
      {"12-34 ul. Krótka", "", "12-34", "ul. Krótka"},  // 5 or fewer before the marker: no code shape
      {"ul. A 12-345", "12-345", "", "ul. A"},           // code at the last possible position
      {"ul. A 12-3456", "12-345", "6", "ul. A"},
      {"00-950", "00-950", "", ""},
      {"x 12-3", "", "", "x 12-3"},  // too short for a code after the first character
      {"pl.", "", "", "pl."},
  };
  for (const Case& c : cases) {
    // The question marks prove that the call writes all three outputs. An output left untouched
    // for an address that lacks that part would keep its "?" and fail, where a default-constructed
    // string would pass unnoticed.
    QString postal = QStringLiteral("?"), town = QStringLiteral("?"), street = QStringLiteral("?");
    TKontrahent::SplitAddress(QString::fromUtf8(c.address), postal, town, street);
    EXPECT_EQ(postal, QString::fromUtf8(c.postal)) << c.address;
    EXPECT_EQ(town, QString::fromUtf8(c.town)) << c.address;
    EXPECT_EQ(street, QString::fromUtf8(c.street)) << c.address;
  }
}

// A postal code takes six characters, so a text of five cannot hold one and just the marker search
// applies. "12-34" has no marker and goes whole into the street; "A ul." is split at the marker
// and the blank before it is dropped from the town.
TEST(SplitAddress, FiveCharactersOnlyLookForMarkers) {
  QString postal, town, street;
  TKontrahent::SplitAddress(QStringLiteral("12-34"), postal, town, street);
  // Qt compares a null and an empty string as equal, so this accepts either form of "no code".
  EXPECT_EQ(postal, QString());
  EXPECT_EQ(street, QStringLiteral("12-34"));
  TKontrahent::SplitAddress(QStringLiteral("A ul."), postal, town, street);
  EXPECT_EQ(town, QStringLiteral("A"));
  EXPECT_EQ(street, QStringLiteral("ul."));
}

// The cache's answer as a walk over its links from the first gives it: the
// first tax-number match with an id above 0 ends the walk, else the last name
// match counts when its id is above -1.
int WalkAnswer(const TKontrahentCache& cache, const QString& digits, const QString& key) {
  // -1 stands for "no match yet" in both. The two are kept apart because a tax-number match may
  // end the walk at once, while a name match has to wait for the last link.
  int byNip = -1, byName = -1;
  for (const auto& link : cache) {
    // A match with id 0 or -1 is stored too, but it has no effect: the check at the end of the
    // loop body lets it pass and the next match overwrites it. With links (111, id 0) and (111, id
    // 910) the walk goes on past the first and returns 910.
    if (!digits.isEmpty() && link->Nip == digits) byNip = link->Id;
    // Later matches overwrite earlier ones without looking at the id, so a last link of -1 hides
    // an earlier good one: ids 913 and then -1 under one name give no answer.
    if (link->Key == key) byName = link->Id;
    if (byNip > 0) return byNip;
  }
  // An id of 0 is a valid answer by name, unlike by tax number, hence the comparison with -1 and
  // not with 0.
  return byName > -1 ? byName : -1;
}

// Caches grown link by link from few names, tax numbers and ids, so that
// every order of matching and non-matching links occurs; after each link the
// cache answers every look-up as the walk does.
TEST(ContractorCache, AnswersAsAWalkFromTheFirstLink) {
  // Two pairs differ in letter case alone, one of them with Polish letters, so that separate links
  // can share a key. "Beta " keeps its trailing blank as part of the name, and the empty name
  // checks that an empty key can match as well.
  const QString names[] = {QStringLiteral("Alfa"), QStringLiteral("ALFA"), QStringLiteral("Łódź"),
                           QStringLiteral("łÓDŹ"), QStringLiteral("Beta "), QString()};
  const QString nips[] = {QString(), QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("1234567890")};
  // The doubled 0 raises its share to two draws in eight, because ids of 0 are where the rules for
  // tax number and name part ways. -1 is the other id that needs its own treatment.
  const int ids[] = {-1, 0, 0, 1, 2, 3, 5, 8};
  // The fixed seed makes a failing round come back on the next run of the same build, so the round
  // and link numbers in the failure message can be used to stop there in a debugger.
  std::mt19937 random(20240101);
  // The array is taken by reference so that std::size still knows its length; passed by value it
  // would decay to a pointer and not compile.
  auto pick = [&random](const auto& from) { return from[random() % std::size(from)]; };
  int lookups = 0, byNipAnswers = 0, zeroAnswers = 0;
  TKontrahentCache cache;
  for (int round = 0; round < 300; ++round) {
    cache.clear();
    // The cache object is reused over the rounds, so this look-up right after clear() catches an
    // answer left behind by the previous round. Find expects the name already lowered, as "alfa"
    // is here, because it is compared with the link's Key.
    EXPECT_EQ(cache.Find(QStringLiteral("111"), QStringLiteral("alfa")), -1);
    const int links = static_cast<int>(random() % 12);
    for (int l = 0; l < links; ++l) {
      // The three picks are function arguments, whose order of evaluation C++ leaves open, so
      // another compiler may grow other caches from the same seed. The look-ups below run after
      // each added link, which checks every prefix of the chain and not just the finished one.
      cache.push_back(std::make_unique<TKontrahentLink>(pick(names), pick(nips), pick(ids)));
      for (const QString& name : names) {
        const QString key = LowerWin1250(name);
        for (const QString& nip : nips) {
          const int walk = WalkAnswer(cache, nip, key);
          ASSERT_EQ(cache.Find(nip, key), walk) << "round " << round << " link " << l << " name '"
                                                << name.toStdString() << "' digits " << nip.toStdString();
          ++lookups;
          if (walk == 0) ++zeroAnswers;
          // No link has the key "?", so the second walk can answer by tax number alone. If both
          // walks agree on an id above 0, the look-up counts as answered by tax number.
          if (walk > 0 && !nip.isEmpty() && walk == WalkAnswer(cache, nip, QStringLiteral("?"))) ++byNipAnswers;
        }
      }
    }
  }
  // The generated set reaches answers of each kind.
  EXPECT_GT(lookups, 10000);
  // These floors keep the test from passing emptily. About 1650 links with 24 look-ups each give
  // some 40000 comparisons, but a change to the names, numbers or ids above could stop one kind of
  // answer from occurring at all.
  EXPECT_GT(byNipAnswers, 1000);
  EXPECT_GT(zeroAnswers, 100);
}

// GoogleTest builds a new fixture object for each test, so the ledger and the resolver's cache
// start empty and no link or row passes from one test to the next.
class ContractorTest : public ::testing::Test {
protected:
  void SetUp() override {
    s = std::make_unique<LedgerSession>(QStringLiteral("kontr"));
    ASSERT_TRUE(s->connected);
    // Must be the company that AddRow writes into id_firmy; with another one the look-ups would
    // miss the rows.
    k.FirmID = LedgerSession::kCompany;
  }
  // Stores the tax number in nipl, the column of bare digits, and leaves nip unset, so a test
  // passes "1234567890" here even when it later searches for "PL 123-456-78-90". The three texts
  // go through one arg() call, which replaces them in a single pass, so a percent sign in a name
  // is not taken for a placeholder.
  void AddRow(int id, const QString& name, const QString& nipl, const QString& pesel = QString()) {
    s->db.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nipl, pesel) "
                              "values (%1, %2, '%3', '%4', '%5')")
                   .arg(id)
                   .arg(LedgerSession::kCompany)
                   .arg(name, nipl, pesel));
  }
  int Rows() { return s->db.Scalar(QStringLiteral("select count(*) from kontrahent")).toInt(); }
  // Puts a link straight into the cache without a database row. The digits are stored as given,
  // not passed through NipDigits.
  void Cache(const QString& name, const QString& digits, int id) {
    k.ContractorCache.push_back(std::make_unique<TKontrahentLink>(name, digits, id));
  }

  // Declared before the resolver, so it is destroyed after it and the session outlives the object
  // that works on it.
  std::unique_ptr<LedgerSession> s;
  TKontrahent k;
};

// The row would match by pesel, so a result of 5 would show that a lookup ran. With name, address
// and tax number all empty the call ends before that with 0, which is distinct from the -1 of a
// failed search, and neither caches nor asks.
TEST_F(ContractorTest, NothingToResolveGivesZeroWithoutLookup) {
  AddRow(5, QString(), QString(), QStringLiteral("80010112345"));
  EXPECT_EQ(k.FindOrAdd(QString(), QString(), QString(), QString(), false, true, QStringLiteral("80010112345"), 0),
            0);
  EXPECT_TRUE(k.ContractorCache.empty());
  EXPECT_TRUE(s->host.contractorQuestions.empty());
}

// The ids below exist only in the cache: a lookup that ran would miss and,
// with askUser false, answer -1. Links with an id of 0 or -1 come from
// lookups and dialog answers as they are; the one row in the database (800,
// "W", 4444444444) shows where the cache gives no answer and the lookups run.
TEST_F(ContractorTest, CacheWalk) {
  AddRow(800, QStringLiteral("W"), QStringLiteral("4444444444"));
  struct Case {
    const char* what;
    // Links as name, digits and id, first link first. Row eleven traced: the tax-number link has
    // id 0 and is passed over, no link carries the name "W", so the cache gives nothing and the
    // lookup finds row 800 by its number.
    std::vector<std::tuple<const char*, const char*, int>> cache;
    const char* name;
    const char* nip;
    int expected;
  } cases[] = {
      {"tax number wins over an earlier name match", {{"X", "", 901}, {"Y", "111", 902}}, "X", "111", 902},
      {"first tax-number match wins", {{"A", "111", 903}, {"B", "111", 904}}, "C", "111", 903},
      {"last name match wins", {{"X", "222", 905}, {"X", "333", 906}}, "X", "", 906},
      {"name case is ignored", {{"ŁÓDŹ Sp. z o.o.", "", 907}}, "łódź sp. Z O.O.", "", 907},
      {"digits compared, not the written form", {{"Q", "1234567890", 908}}, "Z", "PL 123-456-78-90", 908},
      {"tax number wins over a later name match", {{"Y", "111", 902}, {"X", "", 901}}, "X", "111", 902},
      {"name matches whatever the link's digits", {{"X", "222", 905}}, "X", "333", 905},
      {"tax-number link of id 0 is passed over", {{"A", "111", 0}, {"B", "111", 910}}, "C", "111", 910},
      {"tax-number link of id -1 is passed over", {{"A", "111", -1}, {"B", "111", 911}}, "C", "111", 911},
      {"tax-number link of id 0 leaves the name match", {{"A", "111", 0}, {"X", "", 912}}, "X", "111", 912},
      {"tax-number link of id 0 alone is no answer", {{"A", "4444444444", 0}}, "W", "4444444444", 800},
      {"name link of id 0 answers 0", {{"W", "", 0}}, "W", "", 0},
      {"last name link of id -1 is no answer", {{"W", "", 913}, {"W", "", -1}}, "W", "", 800},
      {"last name link of id 0 wins over an earlier key", {{"X", "", 914}, {"x", "", 0}}, "X", "", 0},
      {"name link of id -1 before a keyed one", {{"X", "", -1}, {"X", "", 915}}, "X", "", 915},
      {"tax number with separators against a name link", {{"X", "", 916}, {"Z", "4444444444", 917}}, "X",
       "444-444-44-44", 917},
      {"no digits: the link's digits play no part", {{"A", "", 918}, {"W", "", 919}}, "W", "brak", 919},
      {"empty name matches an empty key", {{"", "", 920}}, "", "999", 920},
      {"a trailing blank is another name", {{"W ", "", 921}}, "W", "", 800},
      {"Polish capitals against small letters", {{"ŻÓŁW ĆMA", "", 922}}, "żółw ćma", "", 922},
  };
  for (const Case& c : cases) {
    // Without this the links of earlier rows would stay in front. The second row would then find
    // 111 in the first row's link and answer 902 instead of 903.
    k.Reset();
    for (const auto& [name, digits, id] : c.cache) Cache(QString::fromUtf8(name), QString::fromUtf8(digits), id);
    EXPECT_EQ(k.FindOrAdd(QString::fromUtf8(c.name), QStringLiteral("Adres"), QString::fromUtf8(c.nip), QString(),
                          false, false, QString(), 0),
              c.expected)
        << c.what;
  }
}

// Each row removes one stage. The first has a known tax number and gets Alfa although it names
// Beta; the second has no digits, so the pesel decides before the name; in the third and fourth an
// unknown number or pesel falls through to the name. The last matches nowhere and, as the user is
// not asked, gives -1.
TEST_F(ContractorTest, LookupOrderTaxNumberThenPeselThenName) {
  AddRow(11, QStringLiteral("Alfa"), QStringLiteral("1234567890"));
  AddRow(12, QStringLiteral("Beta"), QString());
  AddRow(13, QStringLiteral("Gamma"), QString(), QStringLiteral("80010112345"));
  AddRow(14, QStringLiteral("Delta"), QString());
  struct Case {
    const char* name;
    const char* nip;
    const char* pesel;
    int expected;
  } cases[] = {
      {"Beta", "PL 123-456-78-90", "", 11},
      {"Beta", "brak", "80010112345", 13},
      {"Beta", "9999999999", "", 12},
      {"Delta", "", "00000000000", 14},
      {"Nikt", "", "", -1},
  };
  for (const Case& c : cases) {
    // Found rows are cached, so without the reset a later row could be answered from an earlier
    // row's link and not by the lookup it is there to test.
    k.Reset();
    EXPECT_EQ(k.FindOrAdd(QString::fromUtf8(c.name), QString(), QString::fromUtf8(c.nip), QString(), false, false,
                          QString::fromUtf8(c.pesel), 0),
              c.expected)
        << c.name << " " << c.nip;
  }
}

// The name matches exactly but the row belongs to company 99, so -1 shows that the lookup filters
// by FirmID.
TEST_F(ContractorTest, OnlyTheCompanysContractorsAreFound) {
  s->db.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, nazwa) values (21, 99, 'Obcy')"));
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Obcy"), QString(), QString(), QString(), false, false, QString(), 0), -1);
}

TEST_F(ContractorTest, FoundRowIsCachedSoTheNextCallNeedsNoLookup) {
  AddRow(31, QStringLiteral("ŁÓDŹ Handel"), QString());
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("ŁÓDŹ Handel"), QString(), QString(), QString(), false, false, QString(), 0),
            31);
  // With the table empty the second answer can come from the cache alone. The changed letter case
  // also shows that the link's key is lowered for Polish letters too.
  s->db.Exec(QStringLiteral("delete from kontrahent"));
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("łódź handel"), QString(), QString(), QString(), false, false, QString(), 0),
            31);
}

// A miss leaves no link behind. If -1 were remembered, the row added between the two calls would
// stay hidden for the rest of the run.
TEST_F(ContractorTest, NotFoundWithoutAskingIsNotCached) {
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Nowy"), QString(), QString(), QString(), false, false, QString(), 0), -1);
  EXPECT_TRUE(k.ContractorCache.empty());
  EXPECT_EQ(Rows(), 0);
  AddRow(41, QStringLiteral("Nowy"), QString());
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Nowy"), QString(), QString(), QString(), false, false, QString(), 0), 41);
}

// The dialog's answer is linked to the name that was asked for, not to the name of the chosen row.
// That is why the second call finds 51 without address or tax number and without a second
// question. The tax number reaches the dialog as written, not reduced to digits, and no row is
// added.
TEST_F(ContractorTest, DialogChoiceIsLinkedAndCached) {
  AddRow(51, QStringLiteral("Istniejący"), QString());
  s->host.contractorAnswers.push_back(51);
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Inna nazwa"), QStringLiteral("Adres 1"), QStringLiteral("NIP 55"), QString(),
                        false, true, QString(), 0),
            51);
  ASSERT_EQ(s->host.contractorQuestions.size(), 1u);
  const auto& q = s->host.contractorQuestions[0];
  EXPECT_EQ(q.companyId, LedgerSession::kCompany);
  EXPECT_EQ(q.name, QStringLiteral("Inna nazwa"));
  EXPECT_EQ(q.address, QStringLiteral("Adres 1"));
  EXPECT_EQ(q.nip, QStringLiteral("NIP 55"));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Inna nazwa"), QString(), QString(), QString(), false, true, QString(), 0), 51);
  EXPECT_EQ(s->host.contractorQuestions.size(), 1u);
}

TEST_F(ContractorTest, NewRowHoldsEveryColumn) {
  // The highest existing id belongs to another company, yet the new row must get 71: ids are
  // shared between companies, and counting within one company would collide.
  s->db.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, nazwa) values (70, 99, 'Inny')"));
  const int id = k.FindOrAdd(QStringLiteral("Handel Sp. z o.o."), QStringLiteral("ul. Długa 5, 00-950 Warszawa"),
                             QStringLiteral("PL 123-456-78-90"), QString(), true, true, QStringLiteral("80010112345"), 1);
  EXPECT_EQ(id, 71);
  const auto rows = s->db.Rows(QStringLiteral(
      "select id_firmy, id_rachunku, nazwa, nazwa_pelna, nip, kod_pocztowy, miejscowosc, ulica_lokal, nipl, "
      "sym_kraju, platnik_vat, uwagi, odbiorca, dostawca, kontrahentue, pesel from kontrahent where "
      "id_kontrahenta = 71"));
  ASSERT_EQ(rows.size(), 1);
  // Same order as the select list. nip keeps the written form while nipl holds the digits; code,
  // town and street come from the split address, and uwagi keeps the address unsplit as well.
  // id_rachunku is 0 because no bank account was given, and the country is the data module's since
  // an empty one was passed.
  const QStringList expected = {QStringLiteral("7"),
                                QStringLiteral("0"),
                                QStringLiteral("Handel Sp. z o.o."),
                                QStringLiteral("Handel Sp. z o.o."),
                                QStringLiteral("PL 123-456-78-90"),
                                QStringLiteral("00-950"),
                                QStringLiteral("Warszawa"),
                                QStringLiteral("ul. Długa 5"),
                                QStringLiteral("1234567890"),
                                QStringLiteral("PL"),
                                QStringLiteral("1"),
                                QStringLiteral("Adres: ul. Długa 5, 00-950 Warszawa"),
                                QStringLiteral("1"),
                                QStringLiteral("1"),
                                QStringLiteral("1"),
                                QStringLiteral("80010112345")};
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[0][i].toString(), expected[i]) << "column " << i;
}

// The data module's symbol is set to a value other than the usual PL, so the first row cannot pass
// through a fixed default.
TEST_F(ContractorTest, CountryCodeGivenIsKeptEmptyOneIsTheDataModules) {
  s->dataModule.CountrySymbol = QStringLiteral("PX");
  k.FindOrAdd(QStringLiteral("A"), QString(), QString(), QString(), false, true, QString(), 0);
  k.FindOrAdd(QStringLiteral("B"), QString(), QString(), QStringLiteral("DE"), false, true, QString(), 0);
  EXPECT_EQ(s->db.Column(QStringLiteral("select sym_kraju::text from kontrahent order by nazwa")),
            (QVariantList{QStringLiteral("PX"), QStringLiteral("DE")}));
}

TEST_F(ContractorTest, LongNameIsLookedUpAndStoredByItsFirstFiftyCharacters) {
  // 45 letters, 5 Polish letters and 10 digits make 60 characters, so the cut at 50 falls right
  // after the Polish letters. A cut counted in UTF-8 bytes would fall inside them, as each of
  // those takes two bytes.
  const QString name = QString(QLatin1Char('N')).repeated(45) + QStringLiteral("ąęśćż") + QStringLiteral("0123456789");
  ASSERT_EQ(name.size(), 60);
  const int id = k.FindOrAdd(name, QString(), QString(), QString(), false, true, QString(), 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select nazwa::text from kontrahent")).toString(), name.left(50));
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select nazwa_pelna::text from kontrahent")).toString(), name);
  // A resolver with an empty cache has to go to the database, which shows that the lookup shortens
  // the name in the same way as the insert did. Searching with the full 60 characters would miss
  // and add the contractor again.
  TKontrahent fresh;
  fresh.FirmID = LedgerSession::kCompany;
  EXPECT_EQ(fresh.FindOrAdd(name, QString(), QString(), QString(), false, false, QString(), 0), id);
}

// With alwaysAddNew the dialog is skipped even though askUser is true. The second spelling must be
// answered from the cache, or the table would get a second row for the same contractor.
TEST_F(ContractorTest, AlwaysAddNewInsertsOnceWithoutDialog) {
  s->host.alwaysAddNew = true;
  const int first = k.FindOrAdd(QStringLiteral("Nowak"), QString(), QString(), QString(), false, true, QString(), 0);
  const int second = k.FindOrAdd(QStringLiteral("NOWAK"), QString(), QString(), QString(), false, true, QString(), 0);
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(s->host.contractorQuestions.empty());
}

TEST_F(ContractorTest, ApostropheInATextStaysInsideItsLiteral) {
  // An apostrophe in a name, address or tax number must not end its SQL literal. If it did, this
  // address would close the insert and drop the table, and the select below would fail. The second
  // resolver then checks the same for the lookup by name.
  const int id = k.FindOrAdd(QStringLiteral("O'Neil"), QStringLiteral("x'); drop table kontrahent; --"),
                             QStringLiteral("1'1"), QString(), false, true, QString(), 0);
  ASSERT_GT(id, 0);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select nazwa::text from kontrahent")).toString(), QStringLiteral("O'Neil"));
  TKontrahent fresh;
  fresh.FirmID = LedgerSession::kCompany;
  EXPECT_EQ(fresh.FindOrAdd(QStringLiteral("O'Neil"), QString(), QString(), QString(), false, false, QString(), 0), id);
}

TEST_F(ContractorTest, FailedInsertIsReportedAndNotCached) {
  // The constraint makes the database refuse this one name, so the failure arises in the insert
  // itself. The result must be -1 with no link cached, or later calls would hand out an id that
  // has no row.
  s->db.Exec(QStringLiteral("alter table kontrahent add constraint no_zly check (nazwa <> 'Zły')"));
  s->host.report << QStringLiteral("   Plik x.rvm");
  EXPECT_EQ(k.FindOrAdd(QStringLiteral("Zły"), QString(), QString(), QString(), false, true, QString(), 0), -1);
  EXPECT_TRUE(k.ContractorCache.empty());
  EXPECT_TRUE(s->host.ReportText().contains(QStringLiteral("Błąd dodawania kontrahenta Zły")));
  EXPECT_EQ(s->host.lastErrorDetail, QStringLiteral("Błąd dodawania kontrahenta Zły"));
}

}  // namespace

namespace {

// A record of the DOS contractor table: 258 characters and CR LF.
QString DosRecord(int key, const QString& type, const QString& name, const QString& account,
                  const QString& nip = QString(), const QString& phone = QString()) {
  // Starts as blanks, so fields not set read as empty.
  QString r(258, QLatin1Char(' '));
  // Positions count from 1 as in the table's layout, while QString counts from 0. Just as many
  // characters are replaced as are put in, which keeps the length at 258; a text longer than its
  // field would run into the next one.
  auto put = [&r](int pos, const QString& text) { r.replace(pos - 1, text.size(), text); };
  put(1, QString::number(key).rightJustified(8, QLatin1Char(' ')));
  put(9, type);
  put(10, QStringLiteral("00-950"));
  put(16, QStringLiteral("Warszawa"));
  put(31, name);
  put(101, QStringLiteral("ul. Długa 5"));
  put(131, phone);
  put(161, QStringLiteral("Bank Polski"));
  put(191, account);
  put(245, nip);
  return r + QStringLiteral("\r\n");
}

TEST_F(ContractorTest, BankAccountNumberIsSplit) {
  // The groups before the account part decide the split. A two-digit group is the lk and the next
  // one the bank; twelve digits are divided into a bank of eight and the rest; of ten digits the
  // first two become the lk and the other eight the bank. A number without a dash is stored
  // unchanged and gets no bank.
  struct Case {
    const char* account;
    const char* stored;
    const char* lk;
    const char* bank;  // numer_banku of the account's bank (null: no bank row)
  } cases[] = {
      {"12-10201026-0000123456789", "10201026-0000123456789", "12", "10201026"},
      {"123456789012-555", "12345678-9012-555", "", "12345678"},
      {"1234567890-555", "34567890-555", "12", "34567890"},
      {"1020-55", "1020-55", "", "1020"},
      {"12345678901234567890", "12345678901234567890", "", ""},
  };
  int owner = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // A new owner for each row keeps an account stored for an earlier case from being found again.
    // The ids need no contractor row.
    ++owner;
    const int id = k.FindOrAddBankAccount(42, owner, QString::fromLatin1(c.account), QStringLiteral("Bank A"));
    ASSERT_GT(id, 0);
    // The left join keeps accounts without a bank in the result, and coalesce turns the missing lk
    // or bank into the empty text that the table above expects.
    const auto rows = s->db.Rows(QStringLiteral("select r.numer_rachunku::text, coalesce(r.lk::text, ''), "
                                                "coalesce(b.numer_banku::text, ''), r.sym_waluty::text, r.aktywny "
                                                "from rachunek_kontrahenta r left join banki b on b.id_banku = "
                                                "r.id_banku where r.id_rachunku = %1 and r.id_kontrahenta = %2")
                                     .arg(id)
                                     .arg(owner));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), QString::fromLatin1(c.stored));
    EXPECT_EQ(rows[0][1].toString(), QString::fromLatin1(c.lk));
    EXPECT_EQ(rows[0][2].toString(), QString::fromLatin1(c.bank));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("PLN"));
    EXPECT_EQ(rows[0][4].toInt(), 1);
  }
}

// The repeated call must return the first id and add neither an account nor a bank. With 46 the
// account goes to rachunek_pracownika, where the test above finds the accounts stored with 42 in
// rachunek_kontrahenta. An empty number gives 0 for account and bank alike.
TEST_F(ContractorTest, BankAccountIsFoundTheSecondTime) {
  const int first = k.FindOrAddBankAccount(46, 3, QStringLiteral("12-10201026-0000123456789"), QStringLiteral("B"));
  ASSERT_GT(first, 0);
  EXPECT_EQ(k.FindOrAddBankAccount(46, 3, QStringLiteral("12-10201026-0000123456789"), QStringLiteral("B")), first);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rachunek_pracownika")).toInt(), 1);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from banki")).toInt(), 1);
  EXPECT_EQ(k.FindOrAddBankAccount(46, 3, QString(), QStringLiteral("B")), 0);
  EXPECT_EQ(k.AddBank(QString(), QStringLiteral("B")), 0);
}

TEST_F(ContractorTest, DosContractorRecords) {
  s->host.alwaysAddNew = true;
  QString sourceKey, newKey = QStringLiteral("keep");

  // A record of type X is passed over with 0. Its source key is still reported, trimmed of the
  // padding blanks, while newKey keeps what the caller put there.
  k.Record = DosRecord(17, QStringLiteral("X"), QStringLiteral("Nikt"), QStringLiteral("12-10201026-0001"));
  EXPECT_EQ(k.ConvertRecord(sourceKey, newKey), 0);
  EXPECT_EQ(sourceKey, QStringLiteral("17"));
  EXPECT_EQ(newKey, QStringLiteral("keep"));

  k.Record = DosRecord(18, QStringLiteral("O"), QStringLiteral("Odbiorca SA"), QStringLiteral("12-10201026-0001"),
                       QStringLiteral("725-000-00-01"), QStringLiteral("22 123"));
  const int id = k.ConvertRecord(sourceKey, newKey);
  ASSERT_GT(id, 0);
  EXPECT_EQ(newKey, QString::number(id));
  // The link runs both ways: the contractor row names its account, and the account row names the
  // contractor. Both are checked, since either could be missing without the other showing it.
  const int account = s->db.Scalar(QStringLiteral("select id_rachunku from kontrahent where id_kontrahenta = %1").arg(id)).toInt();
  EXPECT_GT(account, 0);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select id_kontrahenta from rachunek_kontrahenta where id_rachunku = %1").arg(account)).toInt(), id);

  // Without an account number the contractor is still added, with id_rachunku 0, and the number of
  // account rows stays at the one from the record before.
  k.Record = DosRecord(19, QStringLiteral("D"), QStringLiteral("Dostawca"), QString());
  const int id2 = k.ConvertRecord(sourceKey, newKey);
  ASSERT_GT(id2, 0);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select id_rachunku from kontrahent where id_kontrahenta = %1").arg(id2)).toInt(), 0);
  EXPECT_EQ(s->db.Scalar(QStringLiteral("select count(*) from rachunek_kontrahenta")).toInt(), 1);
}

}  // namespace
