// The server ends the wizard's sessions (as when it is stopped or an
// administrator ends them): every page that talks to the database says so in
// Polish before the server's own text, a later press says to connect again
// instead of repeating that text, and the database page connects again.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ImportWizard.h"
#include "Kontrahentb.h"
#include "Main.h"
#include "WizardSupport.h"
#include "core/Data.h"
#include "platform/MessageBox.h"

namespace {

const QString kServerText = QStringLiteral("terminating connection due to administrator command");
const QString kBackAdvice = QStringLiteral(
    "Aby połączyć się ponownie, wróć przyciskiem „< Wstecz” do strony „Wybierz bazę danych” i naciśnij „Dalej >”.");
const QString kRestartAdvice =
    QStringLiteral("Aby połączyć się ponownie, zamknij program i uruchom go jeszcze raz.");

QString LostNow(const QString& advice) {
  return QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane.\nKomunikat serwera: ") + kServerText +
         QStringLiteral("\n\n") + advice;
}
QString LostEarlier(const QString& advice) {
  return QStringLiteral("Nie ma połączenia z serwerem bazy danych: zostało przerwane wcześniej.\n\n") + advice;
}

void ClickOption(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

class LostConnectionTest : public ::testing::Test {
protected:
  void SetUp() override { w = std::make_unique<ImportWizard>(QStringLiteral("wizard_lost")); }
  // With a given connection string the wizard starts as ImportWizard starts
  // it; without, it walks to the file page from the remembered database.
  void Open(bool givenConnectionString) {
    if (!givenConnectionString) w->wizard->CommandLine = {QStringLiteral("1")};
    ASSERT_TRUE(w->Open());
    m = w->wizard;
    ASSERT_EQ(DataM->UseGivenConnectionString, givenConnectionString);
  }
  void ToOptions(const QString& path) {
    w->TypeFile(path);
    ASSERT_TRUE(w->ClickCompany(QStringLiteral("Łódzka Hurtownia")));
    w->ClickNext();
    ASSERT_EQ(m->PageControl->currentIndex(), 4);
  }
  // Ends every session on the ledger database but the test's own.
  void EndWizardSessions() {
    w->db.Exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity "
                              "where datname = current_database() and pid <> pg_backend_pid()"));
  }
  // The real box that the click brings up, pictured and closed with its button.
  QString RealBox(QAbstractButton* button, const QString& screenshot) {
    MessageBoxHandler recording = SetMessageBoxHandler(nullptr);
    QString text;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_TRUE(box);
      text = box->text();
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Konwerter ZQ-Rovel"));
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      SaveScreenshot(box, screenshot);
      QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !text.isEmpty(); }));
    SetMessageBoxHandler(recording);
    return text;
  }

  std::unique_ptr<ImportWizard> w;
  TFMain* m = nullptr;
};

TEST_F(LostConnectionTest, SaidInPolishOnceThenTheUserIsSentToTheDatabasePage) {
  Open(false);
  const QString path = w->WriteEntryFile(QStringLiteral("sprzedaz.rvm"), {SaleRecord(11, 1, 100)});
  ToOptions(path);
  EndWizardSessions();

  // The register button reads the company's registers: the first to meet
  // the loss says so, with the server's text.
  ClickOption(m->CDoRejestru);
  ASSERT_TRUE(m->BRejestr->isEnabled());
  EXPECT_EQ(RealBox(m->BRejestr, QStringLiteral("box-connection-lost")), LostNow(kBackAdvice));
  EXPECT_EQ(m->ERejestr->text(), QStringLiteral("[Wybierz]"));
  QTest::mouseClick(m->BRejestr, Qt::LeftButton);
  EXPECT_EQ(w->BoxTexts(), QStringList{LostEarlier(kBackAdvice)});

  // "&Importuj >" meets the same loss on a connection of its own: no stale
  // server text, on every press.
  w->boxes.clear();
  ClickOption(m->CDoKsiegi);
  ASSERT_TRUE(m->BNext->isEnabled());
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{LostEarlier(kBackAdvice)});
  EXPECT_EQ(RealBox(m->BNext, QStringLiteral("box-connection-lost-earlier")), LostEarlier(kBackAdvice));
  EXPECT_EQ(m->PageControl->currentIndex(), 4);
  EXPECT_FALSE(m->RunActive());
  EXPECT_EQ(w->Count(), 0);

  // Back on the database page, "&Dalej >" connects again and the import runs.
  w->boxes.clear();
  w->ClickPrev();
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 2);
  w->ClickNext();
  ASSERT_EQ(m->PageControl->currentIndex(), 3);
  EXPECT_TRUE(w->boxes.empty()) << w->BoxTexts().join(QStringLiteral("\n")).toStdString();
  ToOptions(path);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{QStringLiteral("Konwersja zakończyła się pomyślnie")});
  EXPECT_EQ(w->Count(), 1);

  // A loss after connecting again is news: the server's text again.
  EndWizardSessions();
  w->boxes.clear();
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{LostNow(kBackAdvice)});
}

TEST_F(LostConnectionTest, ARunThatLosesItsServerStopsAndSaysSo) {
  // Started with a connection string, which the database page does not use
  // again: only a new start connects again.
  Open(true);
  EntryRecord sale = SaleRecord(11, 1, 100);
  sale.Set("name", QStringLiteral("Sklep Nowy")).Set("nip", QStringLiteral("999-888-77-66"));
  ToOptions(w->WriteEntryFile(QStringLiteral("nowy.rvm"), {sale, SaleRecord(11, 2, 100)}));

  bool asked = false;
  WhenModal([&](QWidget* modal) {
    ASSERT_EQ(modal, FKontrahentB);
    asked = true;
    EndWizardSessions();
    QTest::mouseClick(FKontrahentB->BAdd, Qt::LeftButton);
  });
  w->ClickNext();
  EXPECT_TRUE(asked);
  EXPECT_EQ(w->BoxTexts(), QStringList{LostNow(kRestartAdvice)});
  const QStringList report = m->ReportLines();
  ASSERT_FALSE(report.isEmpty());
  EXPECT_EQ(report.last(), QStringLiteral("Konwersja została przerwana"));
  EXPECT_EQ(m->PageControl->currentIndex(), 5);
  EXPECT_EQ(m->BClose->text(), QStringLiteral("&Zamknij"));
  EXPECT_FALSE(m->RunActive());
  SaveScreenshot(m, QStringLiteral("page5-connection-lost"));
  EXPECT_EQ(w->Count(), 0);
  EXPECT_EQ(w->db.Scalar(QStringLiteral("select count(*) from kontrahent where nazwa = 'Sklep Nowy'")).toInt(), 0);

  // The options page again: "&Importuj >" says the connection is gone.
  w->boxes.clear();
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 4);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{LostEarlier(kRestartAdvice)});

  // The database page, which with a given connection string connects nothing,
  // says the same and stays.
  w->boxes.clear();
  w->ClickPrev();
  w->ClickPrev();
  ASSERT_EQ(m->PageControl->currentIndex(), 2);
  w->ClickNext();
  EXPECT_EQ(w->BoxTexts(), QStringList{LostEarlier(kRestartAdvice)});
  EXPECT_EQ(m->PageControl->currentIndex(), 2);
}

}  // namespace
