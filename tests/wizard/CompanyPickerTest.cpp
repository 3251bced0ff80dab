// The company picker, which no operation of the program shows, opened by the
// test: the ledger product's companies with their VAT and month columns, the
// search, both sort buttons and the three answers.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "Firmab.h"
#include "PickerLedger.h"
#include "WizardSupport.h"

namespace {

// Drives the TFFirmaB dialog over a ledger database with two extra companies, checks what its list
// shows, and closes it with three different answers. SetUp builds the ledger, then the form, then
// the script, which holds a pointer to the form. The test queues three steps before the first
// exec(), and each exec() blocks while one step works the open dialog and closes it with a key or
// a double click. The result and SelectedCompanyId are read after exec() returns.
class CompanyPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ledger = std::make_unique<PickerLedger>(QStringLiteral("firmab"), true);
    // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, where
    // resetting the empty pointers does nothing.
    ASSERT_TRUE(ledger->connected);
    // Company 4 brings a month other than January, and company 5 leaves the kind, VAT and month
    // null, so the list is also checked with missing values.
    ledger->db.Exec(QStringLiteral(
        "insert into firma (id_firmy, nazwa, nazwa_pelna, nip, rv_id_rodzaju, Rovel, platnik_vat, "
        "rv_miesiac_aktualny) values "
        "(4, 'Biuro Rachunkowe Ewa', 'Biuro Rachunkowe Ewa Lis', '634-222-11-00', 2, 1, 0, '20241101'),"
        "(5, 'Sklep Próba', 'Sklep Próba s.c.', '', null, 1, null, null)"));
    form = std::make_unique<TFFirmaB>();
    script = std::make_unique<ShowScript>(form.get(), [this] { form->BAdd->click(); });
  }
  void TearDown() override {
    // Reverse order of creation: the script holds a raw pointer to the form, and the form shows
    // the ledger's data.
    script.reset();
    form.reset();
    ledger.reset();
  }
  // Keys and shortcuts go by the active window, and processEvents lets the activation take effect
  // before the next key is sent.
  void Activate() {
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
  }
  QString Current(int column = 0) { return form->DBGrid->CellText(form->DBGrid->CurrentRow(), column); }

  std::unique_ptr<PickerLedger> ledger;
  std::unique_ptr<TFFirmaB> form;
  std::unique_ptr<ShowScript> script;
};

TEST_F(CompanyPickerTest, ListsTheLedgerCompaniesAndAnswersAsPicked) {
  TZQDBGrid* grid = form->DBGrid;
  // The steps capture locals by reference, which works because they run inside the exec() calls at
  // the end of this same body.
  script
      ->Then([&] {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Wybierz firmę"));
        EXPECT_EQ(form->LFirma->text(), QStringLiteral("Firma "));
        EXPECT_EQ(form->Label5->text(),
                  QStringLiteral("Możesz dodać jako nową, albo wpisać jej dane do już istniejącej firmy"));
        EXPECT_EQ(form->BAdd->text(), QStringLiteral("Dodaj &nową"));
        EXPECT_EQ(form->BAddAll->text(), QStringLiteral("&Zawsze dodaj nową"));
        EXPECT_EQ(form->BLink->text(), QStringLiteral("&Konwertuj do wybranej"));
        QStringList titles, names;
        for (int c = 0; c < 6; ++c) titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles,
                  (QStringList{"Nazwa skrócona", "Nazwa", "Typ ewidencji", "NIP", "VAT", "Miesiąc aktualny"}));
        // Neither the template company 0 nor another program's company 9.
        for (int r = 0; r < grid->RowCount(); ++r) names << grid->CellText(r, 0);
        // The order is by Polish collation: "Łódzka" stands between "Biuro" and "Nowa", whereas by
        // character code Ł (U+0141) would come after Z.
        EXPECT_EQ(names, (QStringList{"Biuro Rachunkowe Ewa", "Łódzka Hurtownia", "Nowa Firma", "Sklep Próba",
                                      "Zakład Usług Ślusarskich"}));
        const struct {
          const char* company;
          bool vat;
          const char* month;
          const char* kind;
        } rows[] = {
            {"Łódzka Hurtownia", true, "2024-01", "Podatkowa księga przychodów i rozchodów"},
            {"Zakład Usług Ślusarskich", false, "2024-01", "Ewidencja przychodów (ryczałt)"},
            {"Biuro Rachunkowe Ewa", false, "2024-11", "Podatkowa księga przychodów i rozchodów (wariant II)"},
            {"Sklep Próba", false, "", ""},
        };
        // Rows are found by name, so these checks hold whatever the sort order.
        for (const auto& row : rows) {
          const int r = RowNamed(grid, QString::fromUtf8(row.company));
          // VAT is a check state without text. A null platnik_vat, as for company 5, counts as
          // unchecked, the same as 0.
          EXPECT_EQ(grid->CellChecked(r, 4), row.vat) << row.company;
          EXPECT_EQ(grid->CellText(r, 4), QString()) << row.company;
          EXPECT_EQ(grid->CellText(r, 5), QString::fromUtf8(row.month)) << row.company;
          EXPECT_EQ(grid->CellText(r, 2), QString::fromUtf8(row.kind)) << row.company;
        }
        EXPECT_EQ(grid->model()->index(RowNamed(grid, QStringLiteral("Łódzka Hurtownia")), 4).data(Qt::CheckStateRole),
                  QVariant(Qt::Checked));
        EXPECT_TRUE(form->BLink->isEnabled());
        SaveScreenshot(form.get(), QStringLiteral("company-picker"));
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        SaveScreenshot(form.get(), QStringLiteral("company-picker-vat-month"));
        grid->horizontalScrollBar()->setValue(0);

        Activate();
        QTest::keyClick(grid, Qt::Key_Escape);
        // A close triggered by Escape would have happened by now, so visibility is tested after
        // the events are handled.
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        form->ELocate->setFocus();
        // The search ignores case and matches the start of the name: "now" finds "Nowa Firma".
        QTest::keyClicks(form->ELocate, QStringLiteral("now"));
        EXPECT_EQ(Current(), QStringLiteral("Nowa Firma"));

        // The test supplies the caption itself, because the button searches for its own text.
        form->BNip->setText(QStringLiteral("526-100-20-30"));
        QTest::mouseClick(form->BNip, Qt::LeftButton);
        EXPECT_EQ(grid->SortColumn(), 3);
        EXPECT_EQ(form->ELocate->text(), QStringLiteral("526-100-20-30"));  // the dashes stay
        EXPECT_EQ(Current(), QStringLiteral("Zakład Usług Ślusarskich"));
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(4) + 5, 5));
        EXPECT_EQ(grid->SortColumn(), 3);  // the VAT column does not sort
        // Ctrl+P links to the current row, company 2, and ends the first showing with result 1.
        QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
      })
      .Then([&] {
        Activate();
        form->BNazwa->setText(QStringLiteral("Łódzka"));
        QTest::mouseClick(form->BNazwa, Qt::LeftButton);
        EXPECT_EQ(grid->SortColumn(), 1);
        EXPECT_EQ(form->ELocate->text(), QStringLiteral("Łódzka"));
        EXPECT_EQ(Current(1), QStringLiteral("Łódzka Hurtownia Żywności Sp. z o.o."));
        const QRect cell = grid->visualRect(grid->model()->index(RowNamed(grid, QStringLiteral("Nowa Firma")), 0));
        // A double click answers like the link button: result 1, now with company 3.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
      })
      .Then([&] {
        Activate();
        QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
      });

  EXPECT_EQ(form->exec(), 1);
  EXPECT_EQ(form->SelectedCompanyId, 2);
  EXPECT_EQ(form->exec(), 1);
  EXPECT_EQ(form->SelectedCompanyId, 3);
  EXPECT_EQ(form->exec(), 2);
  EXPECT_TRUE(form->AlwaysAddNew);
  // "Always add" leaves the id of the previous showing in place, so the id means a choice only
  // together with result 1.
  EXPECT_EQ(form->SelectedCompanyId, 3);
  EXPECT_TRUE(script->Done());
}

}  // namespace
