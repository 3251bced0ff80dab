// The register picker as a person uses it: the sample company's registers,
// picked with the mouse and with Enter, a later dialog cancelled with Esc, and
// a company without registers.
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "PickerLedger.h"
#include "Rejestrb.h"
#include "WizardSupport.h"

namespace {

class RegisterPickerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The ledger comes first, so that DataM is already set and connected when the form is made.
    ledger = std::make_unique<PickerLedger>(QStringLiteral("rejestrb"), true);
    ASSERT_TRUE(ledger->connected);
    form = std::make_unique<TFRejestrB>();
    // The fallback presses "Zamknij", so a showing that was not scripted still ends and cannot
    // hang the test.
    script = std::make_unique<ShowScript>(form.get(), [this] { form->BClose->click(); });
  }
  void TearDown() override {
    // The order matters: the script removes its event filter from the form in its destructor, so
    // the form must still exist, and the form goes before the ledger whose data it shows.
    script.reset();
    form.reset();
    ledger.reset();
  }
  // Returns the dialog's result: the tests expect 1 after a pick and 2 after "Zamknij" or Esc.
  int Show(int company, int current) {
    form->Setup(company, current);
    return form->exec();
  }
  void Activate() {
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
  }
  QString Current() { return form->DBGrid->CellText(form->DBGrid->CurrentRow(), 0); }
  // The centre is in the coordinates of the grid's viewport, so the clicks that use it have to be
  // sent to the viewport and not to the grid.
  QPoint CellCentre(const QString& name) {
    return form->DBGrid->visualRect(form->DBGrid->model()->index(RowNamed(form->DBGrid, name), 0)).center();
  }
  void ExpectSelection(int id, const char* name, int variant, int kind) {
    EXPECT_EQ(form->SelectedId, id);
    EXPECT_EQ(form->SelectedName, QString::fromUtf8(name));
    EXPECT_EQ(form->SelectedVatVariant, variant);
    EXPECT_EQ(form->SelectedDocumentKind, kind);
  }

  std::unique_ptr<PickerLedger> ledger;
  std::unique_ptr<TFRejestrB> form;
  std::unique_ptr<ShowScript> script;
};

// The five steps are only queued here; each of the five Show() calls further down uses up one, in
// the same order. Read each step together with its call.
TEST_F(RegisterPickerTest, PickedRegisterIsKeptAndShownAgainUntilTheNextPick) {
  script
      ->Then([this] {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Wybierz rejestr VAT"));
        QStringList titles, names;
        for (int c = 0; c < 4; ++c) {
          titles << form->DBGrid->model()->headerData(c, Qt::Horizontal).toString();
          EXPECT_EQ(form->DBGrid->columnWidth(c), 150);
        }
        EXPECT_EQ(titles, (QStringList{"Nazwa rejestru", "Dokumenty", "Przenies z RViR", "Wariant VAT-7"}));
        for (int r = 0; r < form->DBGrid->RowCount(); ++r) names << form->DBGrid->CellText(r, 0);
        // Sorted by name in the Polish order: "Zakup środków" stands before "Zakup towarów",
        // although ś has a higher character code than t.
        EXPECT_EQ(names, (QStringList{"Import usług", "Nabycie wewnątrzwspólnotowe", "Sprzedaż - korekty",
                                      "Sprzedaż - marża", "Sprzedaż krajowa", "Zakup - koszty",
                                      "Zakup środków trwałych", "Zakup towarów"}));
        EXPECT_EQ(form->DBGrid->CellText(RowNamed(form->DBGrid, QStringLiteral("Zakup towarów")), 3),
                  QStringLiteral("Nabycie - pozostałe"));
        EXPECT_EQ(Current(), QStringLiteral("Import usług"));
        EXPECT_TRUE(form->BSelect->isEnabled());
        EXPECT_EQ(form->BSelect->text(), QStringLiteral("&Wybierz"));
        EXPECT_EQ(form->BClose->text(), QStringLiteral("&Zamknij"));
        EXPECT_EQ(form->ZQShortcutSel->text(), QStringLiteral("Enter"));
        EXPECT_EQ(form->ZQShortcutEsc->text(), QStringLiteral("Esc"));
        SaveScreenshot(form.get(), QStringLiteral("register-picker"));
        Activate();
        QTest::mouseClick(form->DBGrid->viewport(), Qt::LeftButton, {}, CellCentre(QStringLiteral("Zakup towarów")));
        QTest::keyClick(form->DBGrid, Qt::Key_Return);  // the grid has focus; Enter is "Wybierz"
      })
      .Then([this] {
        // The dialog was opened with the id of the last pick, 4, and must start on that row and
        // not on the first one.
        EXPECT_EQ(Current(), QStringLiteral("Zakup towarów"));
        Activate();
        // Moves only the grid's current row. Esc then closes the dialog without taking that row
        // over as the pick.
        QTest::keyClick(form->DBGrid, Qt::Key_Up);
        EXPECT_EQ(Current(), QStringLiteral("Zakup środków trwałych"));
        QTest::keyClick(form->DBGrid, Qt::Key_Escape);
      })
      .Then([this] {
        // The row left by the Up key before Esc is forgotten; the row of id 4 is current again.
        EXPECT_EQ(Current(), QStringLiteral("Zakup towarów"));
        Activate();
        // A double click picks by itself, without the button or Enter.
        QTest::mouseDClick(form->DBGrid->viewport(), Qt::LeftButton, {}, CellCentre(QStringLiteral("Import usług")));
      })
      .Then([this] {
        Activate();
        QTest::keyClick(form->DBGrid, Qt::Key_Home);
        // The last pick, "Import usług", is the first row, so one step down reaches "Nabycie
        // wewnątrzwspólnotowe", which has the id 7 expected below.
        QTest::keyClick(form->DBGrid, Qt::Key_Down);
        QTest::keyClick(form->DBGrid, Qt::Key_Enter, Qt::KeypadModifier);  // the keypad's Enter too
      })
      .Then([this] { QTest::mouseClick(form->BClose, Qt::LeftButton); });

  EXPECT_EQ(Show(1, 0), 1);
  ExpectSelection(4, "Zakup towarów", 2, 3);
  EXPECT_EQ(Show(1, form->SelectedId), 2);  // moved, then Esc: the pick stays
  ExpectSelection(4, "Zakup towarów", 2, 3);
  EXPECT_EQ(Show(1, form->SelectedId), 1);
  ExpectSelection(8, "Import usług", 5, 3);
  EXPECT_EQ(Show(1, form->SelectedId), 1);
  ExpectSelection(7, "Nabycie wewnątrzwspólnotowe", 4, 3);
  // The id 7 passed in belongs to a register of company 1. Closing the dialog keeps that
  // selection, even though this company's list does not contain it.
  EXPECT_EQ(Show(2, form->SelectedId), 2);  // another company's registers, none of them picked
  ExpectSelection(7, "Nabycie wewnątrzwspólnotowe", 4, 3);
  EXPECT_TRUE(script->Done());
}

TEST_F(RegisterPickerTest, CompanyWithoutRegistersOffersNothingToPick) {
  script->Then([this] {
    // The window must be centred on the screen. The distance is the sum of both axes, so one pixel
    // off in each direction, as rounding can give, still passes.
    EXPECT_LE((form->frameGeometry().center() - form->screen()->availableGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(form->DBGrid->RowCount(), 0);
    EXPECT_FALSE(form->BSelect->isEnabled());
    Activate();
    QTest::keyClick(form->DBGrid, Qt::Key_Return);
    QTest::mouseDClick(form->DBGrid->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    // Lets a close that was merely queued by the key or the double click take effect, so that the
    // visibility check below would notice it.
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(form->DBGrid, Qt::Key_Escape);
  });
  EXPECT_EQ(Show(3, 0), 2);
  // The form is new for each test, so these zeros and the empty name are its starting values,
  // untouched by Enter, the double click and Esc.
  ExpectSelection(0, "", 0, 0);
  EXPECT_TRUE(script->Done());
}

}  // namespace
