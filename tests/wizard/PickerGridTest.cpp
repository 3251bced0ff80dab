// What the three pickers' grids and the search field of the contractor and
// company pickers do as a person uses them: a click on every column title, and
// text typed into the search field that the field's context menu, another
// window and a move of the focus to the grid meet.
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Firmab.h"
#include "Kontrahentb.h"
#include "PickerLedger.h"
#include "Rejestrb.h"
#include "WizardSupport.h"

namespace {

struct Picker {
  const char* name;
  // Creates the dialog ready to be shown for the sample company 1.
  std::function<std::unique_ptr<QDialog>()> create;
  // Ends a question as a person may: with a click on an add button.
  std::function<void(QDialog*)> answer;
};

const Picker kPickers[] = {
    {"ContractorPicker",
     [] {
       auto form = std::make_unique<TFKontrahentB>();
       form->ZQADODataSet.SetSqlMainFilter(QStringLiteral("ID_FIRMY  = 1"));
       return std::unique_ptr<QDialog>(std::move(form));
     },
     [](QDialog* form) { static_cast<TFKontrahentB*>(form)->BAdd->click(); }},
    {"CompanyPicker", [] { return std::unique_ptr<QDialog>(std::make_unique<TFFirmaB>()); },
     [](QDialog* form) { static_cast<TFFirmaB*>(form)->BAdd->click(); }},
    {"RegisterPicker",
     [] {
       auto form = std::make_unique<TFRejestrB>();
       form->Setup(1, 0);
       return std::unique_ptr<QDialog>(std::move(form));
     },
     [](QDialog* form) { static_cast<TFRejestrB*>(form)->BClose->click(); }},
};

class PickerGridTest : public ::testing::TestWithParam<Picker> {
protected:
  void SetUp() override {
    ledger = std::make_unique<PickerLedger>(QStringLiteral("pickergrid"), true);
    ASSERT_TRUE(ledger->connected);
    // Contractors of company 1 whose names and tax numbers sort differently.
    ledger->db.Exec(QStringLiteral(
        "insert into kontrahent (id_kontrahenta, id_firmy, nazwa, nazwa_pelna, nip, kod_pocztowy, miejscowosc, "
        "ulica_lokal, nipl, sym_kraju) values "
        "(5, 1, 'Apteka Ala', 'Zielona Apteka Ala Nowak', '815-100-20-30', '60-001', 'Poznań', 'ul. Półwiejska 3', "
        "'8151002030', 'PL'),"
        "(6, 1, 'Zakłady Mięsne Wierzba', 'Anna Wierzba', '111-300-00-11', '35-001', 'Bytom', "
        "'ul. Grunwaldzka 9', '1113000011', 'PL')"));
    form = GetParam().create();
    grid = form->findChild<TZQDBGrid*>(QStringLiteral("DBGrid"));
    ASSERT_TRUE(grid);
  }
  void TearDown() override {
    form.reset();
    ledger.reset();
  }
  void Activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
  }
  void ClickTitle(int column) {
    QHeaderView* header = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(0, column));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  // The texts of the rows' sort field in the grid's order, read from the
  // dataset standing on each row.
  QStringList SortTexts(int column) {
    const int field = grid->Column(column).SortField();
    const int current = grid->CurrentRow();
    QStringList texts;
    for (int r = 0; r < grid->RowCount(); ++r) {
      grid->SetCurrentRow(r);
      grid->SynchronizeDataSet();
      texts << grid->DataSet()->GetFields()[field].AsString();
    }
    grid->SetCurrentRow(current);
    return texts;
  }
  QStringList Names() {
    QStringList names;
    for (int r = 0; r < grid->RowCount(); ++r) names << grid->CellText(r, 0);
    return names;
  }

  std::unique_ptr<PickerLedger> ledger;
  std::unique_ptr<QDialog> form;
  TZQDBGrid* grid = nullptr;
};

TEST_P(PickerGridTest, TheSortMarkStandsOnTheColumnTheRowsAreSortedBy) {
  form->show();
  Activate(form.get());
  ASSERT_GT(grid->RowCount(), 2);
  QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  QHeaderView* header = grid->horizontalHeader();
  for (int round = 0; round < 2; ++round) {
    for (int column = 0; column < grid->ColumnCount(); ++column) {
      const int before = grid->SortColumn();
      const QStringList rowsBefore = Names();
      ClickTitle(column);
      const QString title = grid->Column(column).Title;
      if (grid->Column(column).Sortable) {
        EXPECT_EQ(grid->SortColumn(), column) << title.toStdString();
        // A second click on the same title keeps the order and its mark.
        if (round == 1) ClickTitle(column);
      } else {
        EXPECT_EQ(grid->SortColumn(), before) << title.toStdString();
        EXPECT_EQ(Names(), rowsBefore) << title.toStdString();
      }
      ASSERT_GE(grid->SortColumn(), 0);
      EXPECT_TRUE(header->isSortIndicatorShown());
      EXPECT_EQ(header->sortIndicatorSection(), grid->SortColumn()) << "after a click on " << title.toStdString();
      EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder) << "after a click on " << title.toStdString();
      const QStringList texts = SortTexts(grid->SortColumn());
      for (int r = 1; r < texts.size(); ++r)
        EXPECT_LE(collator.compare(texts[r - 1], texts[r]), 0)
            << "after a click on " << title.toStdString() << ": " << texts.join(QStringLiteral(" | ")).toStdString();
    }
  }
  // The mark as a person sees it after a click on a title that does not sort.
  for (int column = grid->ColumnCount() - 1; column >= 0; --column)
    if (!grid->Column(column).Sortable) {
      ClickTitle(1);
      ClickTitle(column);
      EXPECT_EQ(header->sortIndicatorSection(), 1);
      SaveScreenshot(form.get(), QStringLiteral("company-picker-month-title-clicked"));
      break;
    }
  form->hide();
}

INSTANTIATE_TEST_SUITE_P(Pickers, PickerGridTest, ::testing::ValuesIn(kPickers),
                         [](const ::testing::TestParamInfo<Picker>& info) { return std::string(info.param.name); });

// The search field of the contractor and company pickers.
class PickerSearchTest : public PickerGridTest {};

TEST_P(PickerSearchTest, TheSearchTextStaysUntilTheFocusMovesToAnotherControl) {
  auto* locate = form->findChild<TZQEdit*>(QStringLiteral("ELocate"));
  ASSERT_TRUE(locate);
  ShowScript script(form.get(), [&] { GetParam().answer(form.get()); });
  QWidget other;
  other.setWindowTitle(QStringLiteral("Inne okno"));
  other.resize(200, 100);
  script
      .Then([&] {
        Activate(form.get());
        locate->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(locate, QStringLiteral("Zak"));
        const QString current = grid->CellText(grid->CurrentRow(), 0);
        EXPECT_TRUE(current.startsWith(QStringLiteral("Zak"))) << current.toStdString();

        // The field's own context menu, closed without a choice, and then
        // with "Wklej" adding the clipboard's text to the typed one.
        QApplication::clipboard()->setText(QStringLiteral("ład"));
        for (const char* choice : {"", "&Wklej"}) {
          bool menuSeen = false;
          QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            menuSeen = true;
            if (*choice) {
              QAction* paste = nullptr;
              for (QAction* a : menu->actions())
                if (a->text().startsWith(QString::fromUtf8(choice))) paste = a;
              ASSERT_TRUE(paste);
              EXPECT_EQ(locate->text(), QStringLiteral("Zak"));
              menu->setActiveAction(paste);
              QTest::keyClick(menu, Qt::Key_Return);
            } else {
              QTest::keyClick(menu, Qt::Key_Escape);
            }
          });
          QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), locate->mapToGlobal(QPoint(5, 5)));
          QApplication::sendEvent(locate, &event);
          EXPECT_TRUE(WaitFor([&] { return menuSeen && !QApplication::activePopupWidget(); }));
          // Without a window manager nobody gives the window back its activation.
          Activate(form.get());
          EXPECT_TRUE(locate->hasFocus());
        }
        EXPECT_EQ(locate->text(), QStringLiteral("Zakład"));

        // Another window activated, and this one again.
        other.show();
        Activate(&other);
        EXPECT_FALSE(locate->hasFocus());
        EXPECT_EQ(locate->text(), QStringLiteral("Zakład"));
        Activate(form.get());
        EXPECT_TRUE(locate->hasFocus());
        EXPECT_EQ(locate->text(), QStringLiteral("Zakład"));
        SaveScreenshot(form.get(), QString::fromLatin1(GetParam().name) == QLatin1String("CompanyPicker")
                                       ? QStringLiteral("company-picker-search-kept")
                                       : QStringLiteral("contractor-picker-search-kept"));

        // The grid takes the focus: the field is emptied, the row found stays.
        const QString found = grid->CellText(grid->CurrentRow(), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(grid->CurrentRow(), 0)).center());
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_TRUE(locate->text().isEmpty());
        EXPECT_EQ(grid->CellText(grid->CurrentRow(), 0), found);

        // Text left in the field when the question is answered.
        locate->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(locate, QStringLiteral("Ap"));
        QTest::keyClick(locate, Qt::Key_N, Qt::ControlModifier);
      })
      .Then([&] {
        // The next question starts with an empty field.
        EXPECT_TRUE(locate->text().isEmpty());
        GetParam().answer(form.get());
      });
  EXPECT_EQ(form->exec(), 2);
  EXPECT_EQ(form->exec(), 2);
  EXPECT_TRUE(script.Done());
}

INSTANTIATE_TEST_SUITE_P(Pickers, PickerSearchTest, ::testing::ValuesIn(kPickers, kPickers + 2),
                         [](const ::testing::TestParamInfo<Picker>& info) { return std::string(info.param.name); });

}  // namespace
