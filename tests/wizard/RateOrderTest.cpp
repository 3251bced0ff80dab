// The VAT-rate order on the options page: loaded from rovel.ini, rows dragged
// by the user, "Standardowa", and what is stored when the program ends.
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "ImportWizard.h"
#include "Main.h"
#include "WizardSupport.h"
#include "platform/IniFile.h"

namespace {

const QString kKonwerter = QStringLiteral("Konwerter");

QStringList Labels(QTableWidget* grid) {
  QStringList labels;
  for (int r = 0; r < grid->rowCount(); ++r) labels << grid->item(r, 0)->text();
  return labels;
}

// Drags the row by its fixed left-hand cell, as the user does.
void DragRow(QTableWidget* grid, int from, int to) {
  QHeaderView* header = grid->verticalHeader();
  QWidget* vp = header->viewport();
  const int x = header->width() / 2;
  const QPoint start(x, header->sectionViewportPosition(from) + header->sectionSize(from) / 2);
  const QPoint end(x, header->sectionViewportPosition(to) + (to < from ? 2 : header->sectionSize(to) - 2));
  QTest::mousePress(vp, Qt::LeftButton, {}, start);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) QTest::mouseMove(vp, start + (end - start) * i / steps);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
}

class RateOrderTest : public ::testing::Test {
protected:
  void Start(const QString& order, int lumpSum) {
    w.reset();  // the old forms must go before the new ones are made
    w = std::make_unique<ImportWizard>(QStringLiteral("wizard_rates"));
    // The settings are read when the wizard is made and written when it ends.
    w->Close();
    TIniFile ini(w->DataFile(QStringLiteral("rovel.ini")));
    ini.WriteString(kKonwerter, QStringLiteral("SekwencjaVAT"), order);
    ini.WriteInteger(kKonwerter, QStringLiteral("RyczaltIndex"), lumpSum);
    w->Reopen();
    m = w->wizard;
  }
  QString Stored(const QString& key) {
    return TIniFile(w->DataFile(QStringLiteral("rovel.ini"))).ReadString(kKonwerter, key, QStringLiteral("?"));
  }
  std::unique_ptr<ImportWizard> w;
  TFMain* m = nullptr;
};

// Orders of a wrong length, and eight characters that do not arrange A to H
// (which would put two rate columns on one slot or on none), load as the
// standard order.
TEST_F(RateOrderTest, StoredOrdersAsLoaded) {
  struct Case {
    const char* stored;
    const char* loaded;
  } cases[] = {{"HABCDEFG", "HABCDEFG"}, {"ABCDEFG", "ABCDEFGH"},  {"ABCDEFGHA", "ABCDEFGH"},
               {"AACDEFGH", "ABCDEFGH"}, {"ABCDEFGZ", "ABCDEFGH"}, {"abcdefgh", "ABCDEFGH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Start(QString::fromLatin1(c.stored), 0);
    EXPECT_EQ(m->RateOrder(), QString::fromLatin1(c.loaded));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->RateSlotOfRow(i), c.loaded[i] - 'A');
  }
}

TEST_F(RateOrderTest, LumpSumIndexLoadedAndStored) {
  struct Case {
    int stored, item;
    const char* text;
  } cases[] = {{4, 4, "Wolny zawód - 20 %"}, {0, 0, "Usługi      - 8,5 %"}, {-1, -1, ""}, {5, -1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Start(QStringLiteral("ABCDEFGH"), c.stored);
    EXPECT_EQ(m->CStawkaRyczaltowa->currentIndex(), c.item);
    EXPECT_EQ(m->CStawkaRyczaltowa->currentIndex() < 0 ? QString() : m->CStawkaRyczaltowa->currentText(),
              QString::fromUtf8(c.text));
    w->Close();
    EXPECT_EQ(Stored(QStringLiteral("RyczaltIndex")), QString::number(c.item));
  }
}

// Row 8 ("8 %") dragged to the top: the next record's first rate column goes
// to slot H, the order is stored at the end; "Standardowa" puts it back and
// reads the lump-sum choice again from the file.
TEST_F(RateOrderTest, DraggedRowAndStandardOrder) {
  Start(QStringLiteral("ABCDEFGH"), 2);
  const QString path = w->WriteEntryFile(QStringLiteral("magazyn.rvd"), {SaleRecord(12, 1, 10)});
  ASSERT_TRUE(w->Open());
  w->TypeFile(path);
  // A company of ledger kind 3: the lump-sum list shows beside the order.
  ASSERT_TRUE(w->ClickCompany(QStringLiteral("Zakład Usług Ślusarskich")));
  w->ClickNext();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  ASSERT_TRUE(m->PRyczalt->isVisible());
  EXPECT_EQ(m->CStawkaRyczaltowa->currentText(), QStringLiteral("Handel      - 3 %"));
  ASSERT_TRUE(m->StawkiGrid->isVisible());
  ASSERT_TRUE(m->Button1->isVisible());
  EXPECT_EQ(m->StawkiGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Kolejność stawek"));
  EXPECT_EQ(Labels(m->StawkiGrid), (QStringList{"22 %", "7 %", "3 %", "0 %", "12%", "5 %", "23%", "8 %"}));
  EXPECT_EQ(m->StawkiGrid->toolTip(), QStringLiteral("Tylko w przypadku importu z programu ZQ-Stova dla DOS"));
  SaveScreenshot(m, QStringLiteral("page4-rvd"));

  DragRow(m->StawkiGrid, 7, 0);
  EXPECT_EQ(Labels(m->StawkiGrid), (QStringList{"8 %", "22 %", "7 %", "3 %", "0 %", "12%", "5 %", "23%"}));
  EXPECT_EQ(m->RateOrder(), QStringLiteral("HABCDEFG"));
  EXPECT_EQ(m->RateSlotOfRow(0), 7);
  EXPECT_EQ(m->RateSlotOfRow(1), 0);
  EXPECT_EQ(m->StawkiGrid->verticalHeader()->logicalIndex(0), 0);
  SaveScreenshot(m, QStringLiteral("page4-rvd-dragged"));

  // A lump-sum choice made since the start is dropped by "Standardowa".
  m->CStawkaRyczaltowa->setCurrentIndex(4);
  QTest::mouseClick(m->Button1, Qt::LeftButton);
  EXPECT_EQ(m->RateOrder(), QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(m->CStawkaRyczaltowa->currentIndex(), 2);

  DragRow(m->StawkiGrid, 7, 0);
  DragRow(m->StawkiGrid, 1, 3);
  EXPECT_EQ(m->RateOrder(), QStringLiteral("HBCADEFG"));
  w->Close();
  EXPECT_EQ(Stored(QStringLiteral("SekwencjaVAT")), QStringLiteral("HBCADEFG"));
}

// The rate order shows only for a DOS export or the file converted from one,
// whatever the letter case.
TEST_F(RateOrderTest, ShownForDosFilesOnly) {
  struct Case {
    const char* path;
    bool shown;
  } cases[] = {{"/dane/MAGAZYN.DBF", true}, {"/dane/magazyn.Dbf", true}, {"/dane/magazyn.rvd", true},
               {"/dane/sprzedaz.rvm", false}, {"/dane.dbf/sprzedaz", false}, {"C:\\DANE.DBF\\plik", false},
               {"/dane/bez", false},          {"/dane/magazyn.dbf", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Start(QStringLiteral("ABCDEFGH"), 0);
    ASSERT_TRUE(w->Open());
    w->TypeFile(QString::fromLatin1(c.path));
    w->ClickNext();
    ASSERT_EQ(m->PageControl->currentIndex(), 4);
    EXPECT_EQ(m->EKX->text(), QString::fromLatin1(c.path));
    EXPECT_EQ(m->StawkiGrid->isVisible(), c.shown);
    EXPECT_EQ(m->Button1->isVisible(), c.shown);
  }
}

}  // namespace
