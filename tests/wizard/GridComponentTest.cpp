// The grid over its dataset: what opening lists and where it stands, sorting
// and the incremental search on the fetched rows, and the row handed back to
// the dataset, against a real ledger database.
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "PickerLedger.h"
#include "components/ZQControls.h"
#include "components/ZQDBGrid.h"

namespace {

// Runs a grid and a search edit over rows of a real contractor table and checks what the user
// would see. SetUp fills the table, sets the query, maps five grid columns onto its fields and
// connects the edit's text to Locate. A test then sets the company filter and calls Init, which
// runs the query. Sorting and searching after that work on the fetched rows, and
// SynchronizeDataSet brings the dataset to the grid's current row. Each test gets a new fixture,
// so rows, signal counts and sort order do not carry over.
class GridComponentTest : public ::testing::Test {
protected:
  void SetUp() override {
    ledger = std::make_unique<PickerLedger>(QStringLiteral("grid"), false);
    // A fatal failure here keeps the test body from running, which matters because grid and edit
    // have no value yet.
    ASSERT_TRUE(ledger->connected);
    // Company 1 gets ids 11 to 17 and company 2 only id 21, so a lost filter shows as an eighth
    // row. The names mix letter case and Polish letters to exercise ordering, and two rows have an
    // empty nip.
    ledger->db.Exec(QStringLiteral(
        "insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl) "
        "values (11, 1, 'Łódzka Spółdzielnia', 'Łódzka Spółdzielnia Pracy', 'Łódź', 'ul. Piotrkowska 1', "
        "'725-000-00-01', '7250000001'),"
        "(12, 1, 'Lubelska Hurtownia', 'Hurtownia Lubelska', 'Lublin', 'ul. Lipowa 2', '712-300-40-50', '7123004050'),"
        "(13, 1, 'ćma sklep', 'Sklep Ćma', 'Kraków', 'os. Zielone 3', '', ''),"
        "(14, 1, 'Cyna', 'Cyna s.c.', 'Warszawa', 'al. Jerozolimskie 4', '526-000-00-02', '5260000002'),"
        "(15, 1, 'apteka pod Orłem', 'Apteka pod Orłem', 'Gdańsk', 'ul. Długa 5', '583-000-00-03', '5830000003'),"
        "(16, 1, 'Bank Śląski', 'Bank Śląski S.A.', 'Katowice', 'ul. Sokolska 6', '634-000-00-04', '6340000004'),"
        "(17, 1, 'O''Brien & Syn', 'O''Brien & Syn', 'Poznań', 'ul. Święty Marcin 7', '', ''),"
        "(21, 2, 'Kontrahent innej firmy', 'Kontrahent innej firmy', 'Radom', 'ul. Żeromskiego 8', '', '')"));

    // The order of this list fixes the field numbers used below: id_kontrahenta is 0, nazwa 1, and
    // so on up to nipl at 6. Inserting a field shifts the column table and the fields[1] checks.
    dataSet.SqlSource = QStringLiteral(
        "select id_kontrahenta, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl from kontrahent with (nolock)");
    dataSet.SqlOrder = QStringLiteral("nazwa");
    // The form is the parent and deletes both widgets, hence the plain pointers.
    grid = new TZQDBGrid(&form);
    edit = new TZQEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(edit);
    layout->addWidget(grid);
    grid->SetDataSet(&dataSet);
    grid->SetLocator(edit);
    const struct {
      const char* title;
      int field, width, sortField;
    } columns[] = {{"Nazwa skrócona", 1, 150, -1}, {"Nazwa", 2, 200, -1}, {"Miasto", 3, 0, -1},
                   {"Adres", 4, 200, -1},          {"NIP", 5, 0, 6}};
    for (int i = 0; i < 5; ++i) {
      grid->Column(i).Title = QString::fromUtf8(columns[i].title);
      grid->Column(i).FieldIndex = columns[i].field;
      grid->Column(i).Width = columns[i].width;
      // With -1 a column sorts by the field it shows. NIP shows field 5, the form with dashes, but
      // sorts and searches by field 6, the digits.
      grid->Column(i).SortFieldIndex = columns[i].sortField;
    }
    // Every change of the text searches at once, so typing "O'B" calls Locate three times, with
    // "O", "O'" and "O'B".
    QObject::connect(edit, &QLineEdit::textChanged, grid, [this](const QString& t) { grid->Locate(t); });
    QObject::connect(grid, &TZQDBGrid::HaveRows, [this] { ++haveRows; });
    QObject::connect(grid, &TZQDBGrid::DontHaveRows, [this] { ++dontHaveRows; });
    form.resize(760, 320);
  }

  // Reads the cells in display order, so comparing the list also checks the sorting.
  QStringList Column(int column) {
    QStringList texts;
    for (int r = 0; r < grid->RowCount(); ++r) texts << grid->CellText(r, column);
    return texts;
  }
  QString Current(int column = 0) { return grid->CellText(grid->CurrentRow(), column); }

  // Declared first and so destroyed last: the database outlives the dataset and the widgets.
  std::unique_ptr<PickerLedger> ledger;
  QWidget form;
  TZQADODataSet dataSet;
  TZQDBGrid* grid;
  TZQEdit* edit;
  int haveRows = 0, dontHaveRows = 0;
};

TEST_F(GridComponentTest, OpensTheFilteredRowsInPolishOrderOnTheFirstRow) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  // The filter is given without "where"; the dataset adds it, keeps the double space as written
  // and puts the order last.
  EXPECT_EQ(dataSet.SqlText(),
            QStringLiteral("select id_kontrahenta, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl from "
                           "kontrahent with (nolock) where ID_FIRMY  = 1 order by nazwa"));
  grid->Init();
  // Polish order ignores case and treats ć and Ł as letters of their own after c and L. Comparing
  // by character code would put "apteka" after "O'Brien".
  EXPECT_EQ(Column(0), (QStringList{"apteka pod Orłem", "Bank Śląski", "Cyna", "ćma sklep", "Lubelska Hurtownia",
                                    "Łódzka Spółdzielnia", "O'Brien & Syn"}));
  EXPECT_EQ(grid->CurrentRow(), 0);
  EXPECT_EQ(grid->SortColumn(), 0);
  EXPECT_EQ(haveRows, 1);
  EXPECT_EQ(dontHaveRows, 0);
  EXPECT_EQ(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("NIP"));
  EXPECT_EQ(grid->columnWidth(0), 150);
  // Without a width of its own a column fits its longest text.
  EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral("Warszawa")));
  EXPECT_LE(grid->columnWidth(2), TZQDBGrid::MaximumDefaultColumnWidth);

  // Every opening queries afresh and signals again.
  ledger->db.Exec(QStringLiteral("insert into kontrahent (id_kontrahenta, id_firmy, nazwa) values (18, 1, 'Żabka')"));
  grid->Init();
  EXPECT_EQ(grid->RowCount(), 8);
  EXPECT_EQ(Column(0).last(), QStringLiteral("Żabka"));
  EXPECT_EQ(haveRows, 2);

  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 5"));
  // Id 11 exists, but under company 1, so it cannot bring a row into the empty result. No row is
  // current then, which the grid reports as -1.
  grid->Init(QStringLiteral("11"));
  EXPECT_EQ(grid->RowCount(), 0);
  EXPECT_EQ(grid->CurrentRow(), -1);
  EXPECT_EQ(dontHaveRows, 1);
}

TEST_F(GridComponentTest, OpeningWithAnIdStandsOnItsRowOrOnTheFirst) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  const struct {
    const char* mainId;
    const char* id;
    const char* current;
  } cases[] = {
      {"", "14", "Cyna"},                          // the first column is the key
      {"k.id_kontrahenta", "16", "Bank Śląski"},   // the alias is not part of the result's name
      {"id_kontrahenta", "999", "apteka pod Orłem"},
      {"id_kontrahenta", "0", "apteka pod Orłem"},
      {"id_kontrahenta", "21", "apteka pod Orłem"},  // another company's row is not listed
  };
  for (const auto& c : cases) {
    // Set again for each case, because the dataset keeps the name between openings.
    dataSet.SqlMainID = QString::fromUtf8(c.mainId);
    grid->Init(QString::fromUtf8(c.id));
    EXPECT_EQ(Current(), QString::fromUtf8(c.current)) << c.mainId << " " << c.id;
    // Field 1 is what column 0 shows, so the dataset must now stand on the same row as the grid.
    grid->SynchronizeDataSet();
    EXPECT_EQ(dataSet.GetFields()[1].AsString(), QString::fromUtf8(c.current));
  }
}

TEST_F(GridComponentTest, SearchesTheSortColumnIgnoringLetterCase) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  grid->Init();
  // The cases depend on their order: the grid is not reset between them, so a search that finds
  // nothing expects the row of the case before. "xyz" stays on the row "o'b" found. "ć" must pass
  // over Cyna, which comes earlier, so accents count although case does not.
  const struct {
    int sortColumn;
    const char* text;
    const char* current;  // the shortened name of the row it stands on
  } cases[] = {
      {0, "łó", "Łódzka Spółdzielnia"},
      {0, "LU", "Lubelska Hurtownia"},
      {0, "ć", "ćma sklep"},
      {0, "c", "Cyna"},
      {0, "o'b", "O'Brien & Syn"},
      {0, "xyz", "O'Brien & Syn"},  // no row begins so: the grid stays where it was
      {2, "kat", "Bank Śląski"},
      {2, "ŁÓDŹ", "Łódzka Spółdzielnia"},
      {4, "7123", "Lubelska Hurtownia"},  // the NIP column searches its digits-only field
      {4, "725-", "Lubelska Hurtownia"},  // ... so the written form with dashes finds nothing
      {4, "", "Lubelska Hurtownia"},      // an empty search moves nothing
  };
  for (const auto& c : cases) {
    if (grid->SortColumn() != c.sortColumn) grid->MakeSorting(c.sortColumn);
    grid->Locate(QString::fromUtf8(c.text));
    EXPECT_EQ(Current(), QString::fromUtf8(c.current)) << c.sortColumn << " " << c.text;
  }
  // The last cases already sorted by column 4, so this is a repeated sort and must stay ascending,
  // not reverse.
  grid->MakeSorting(4);
  // The two without a tax number first, then by digits.
  EXPECT_EQ(Column(0).mid(2), (QStringList{"Cyna", "apteka pod Orłem", "Bank Śląski", "Lubelska Hurtownia",
                                           "Łódzka Spółdzielnia"}));
}

TEST_F(GridComponentTest, SortingKeepsTheCurrentRowAndTheDataSetFollowsTheGrid) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  grid->Init(QStringLiteral("15"));
  grid->MakeSorting(2);  // by town
  EXPECT_EQ(Current(), QStringLiteral("apteka pod Orłem"));
  EXPECT_EQ(Column(2), (QStringList{"Gdańsk", "Katowice", "Kraków", "Lublin", "Łódź", "Poznań", "Warszawa"}));
  // First, middle and last row. Display order now differs from the query's order by nazwa: row 6
  // is Warszawa, which belongs to Cyna, third by name. Handing over the bare display position
  // would therefore give another contractor.
  for (int row : {0, 4, 6}) {
    grid->SetCurrentRow(row);
    grid->SynchronizeDataSet();
    const TZQFields fields = dataSet.GetFields();
    EXPECT_EQ(fields[QStringLiteral("miejscowosc")].AsString(), grid->CellText(row, 2));
    EXPECT_EQ(fields[1].AsString(), grid->CellText(row, 0));
  }
}

TEST_F(GridComponentTest, TypedSearchTextNeverRunsAStatement) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  form.show();
  grid->Init();
  QStringList statements;
  // Installed after Init so that the opening query is not recorded; from here on the list must
  // stay empty.
  ado::SetStatementObserver([&](const ado::StatementEvent& e) { statements << e.sql; });
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("O'B"));
  EXPECT_EQ(Current(), QStringLiteral("O'Brien & Syn"));
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("'; delete from kontrahent; --"));
  // The click goes to the header's viewport, which receives its mouse events, 5 pixels into the
  // title of column 2. Sorting by title must not query either.
  QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(grid->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
  // The observer refers to the local list, so it is removed before that list goes out of scope and
  // before the count below runs a statement.
  ado::SetStatementObserver(nullptr);
  EXPECT_TRUE(statements.isEmpty()) << statements.join('\n').toStdString();
  EXPECT_EQ(grid->SortColumn(), 2);
  // Counts both companies' rows: seven and one. Had the typed delete run, none would be left.
  EXPECT_EQ(ledger->db.Scalar(QStringLiteral("select count(*) from kontrahent")).toInt(), 8);
}

TEST_F(GridComponentTest, TitleClicksSortOnlySortableColumns) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  grid->Column(3).Sortable = false;
  form.show();
  grid->Init();
  auto clickTitle = [&](int column) {
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(column) + 5, 5));
  };
  clickTitle(1);
  EXPECT_EQ(grid->SortColumn(), 1);
  EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 1);
  // Column 1 shows nazwa_pelna, where this name has a capital A, unlike in column 0.
  EXPECT_EQ(Column(1).first(), QStringLiteral("Apteka pod Orłem"));
  // Column 3 was made unsortable, so the click leaves the sort on column 1.
  clickTitle(3);
  EXPECT_EQ(grid->SortColumn(), 1);
}

TEST_F(GridComponentTest, KeysTypedInTheGridGoToTheSearchEditAndDoubleClicksAreSignalled) {
  dataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
  form.show();
  // A widget has keyboard focus only in the active window, which the hasFocus check needs.
  QApplication::setActiveWindow(&form);
  grid->Init();
  grid->setFocus();
  // Both keys are sent to the grid, even though the edit takes the focus on the way. The second
  // must be added to the first, not replace it.
  QTest::keyClicks(grid, QStringLiteral("lu"));
  EXPECT_EQ(edit->text(), QStringLiteral("lu"));
  EXPECT_EQ(Current(), QStringLiteral("Lubelska Hurtownia"));
  EXPECT_TRUE(edit->hasFocus());

  int doubleClicks = 0;
  QObject::connect(grid, &TZQDBGrid::DblClick, [&] { ++doubleClicks; });
  // Row 2 is Cyna in the opening order, which searching leaves unchanged. The double click must
  // also move the current row there from Lubelska Hurtownia.
  const QRect cell = grid->visualRect(grid->model()->index(2, 0));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(Current(), QStringLiteral("Cyna"));
}

}  // namespace
