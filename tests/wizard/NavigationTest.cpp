// The wizard walked as a person walks it: server, database, company and file,
// with real clicks and keys, on the stand-in ledger with the sample data.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "Main.h"
#include "Master.h"
#include "WizardFixture.h"
#include "WizardSupport.h"
#include "core/Data.h"

using NavigationTest = WizardTest;

// One continuous walk: pages 0 to 3, back to 0 and forward again. Each block relies on the page
// and the focus that the block before it left, so steps cannot be moved or taken out on their own.
TEST_F(NavigationTest, WalksFromServerToCompanyAndBackAgain) {
  // The remembered name differs from the registered one in letter case only.
  RememberServer(Ledger().Name().toUpper());
  CreateForms();
  ShowWizard();
  ASSERT_TRUE(boxes.empty());

  EXPECT_EQ(FMain->windowTitle(), QStringLiteral("Import zapisów księgowych z ZQ-Stova / ZQ-Pellio"));
  EXPECT_EQ(FMain->size(), QSize(555, 360));
  EXPECT_FALSE(FMain->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(Page(), 0);
  EXPECT_FALSE(FMain->BPrev->isEnabled());
  EXPECT_TRUE(FMain->BNext->isEnabled());
  EXPECT_EQ(FMain->BNext->text(), QStringLiteral("&Dalej >"));
  EXPECT_EQ(QApplication::focusWidget(), FMain->BNext);
  EXPECT_EQ(FMain->GBInfo->title(), QStringLiteral(" Informacja "));
  SaveScreenshot(FMain, QStringLiteral("wizard_page0_information"));

  // Enter presses the focused button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(Page(), 1);
  EXPECT_EQ(FMain->ESerwer->text(), DataSource());
  EXPECT_TRUE(FMain->BPrev->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), FMain->ESerwer);
  EXPECT_EQ(FMain->GBSerwer->title(), QStringLiteral(" Wybierz serwer z bazą danych programu ZQ-Rovel dla Windows "));
  SaveScreenshot(FMain, QStringLiteral("wizard_page1_server"));
  // Enter in the server field presses no button.
  QTest::keyClick(FMain->ESerwer, Qt::Key_Return);
  EXPECT_EQ(Page(), 1);

  ClickNext();
  ASSERT_EQ(Page(), 2);
  // The text after << is evaluated only when the check fails, that is with at least one box, so
  // front() is not called on an empty list.
  ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
  QStringList listed;
  for (int i = 0; i < FMain->EBaza->count(); ++i) listed << FMain->EBaza->itemText(i);
  EXPECT_TRUE(listed.contains(Ledger().Name()));
  // The name was remembered in capitals, yet the entry selected is the list's own spelling; the
  // settings file checked further down gets that spelling too.
  EXPECT_EQ(FMain->EBaza->Text(), Ledger().Name());
  EXPECT_EQ(QApplication::focusWidget(), FMain->EBaza);
  SaveScreenshot(FMain, QStringLiteral("wizard_page2_database"));
  // The drop-down list is a window of its own, so the picture is taken of the view's window, once
  // the events that show it have run.
  FMain->EBaza->showPopup();
  QApplication::processEvents();
  SaveScreenshot(FMain->EBaza->view()->window(), QStringLiteral("wizard_page2_database_list"));
  FMain->EBaza->hidePopup();

  ClickNext();
  ASSERT_EQ(Page(), 3);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(FMain->ImportMode());
  // The choice is remembered as the list spells it.
  EXPECT_EQ(ReadDataFile(QStringLiteral("Admin_init.ini")),
            QStringLiteral("[DATABASE]\nActivate=1\nServer=%1\nDBName=%2\n").arg(DataSource(), Ledger().Name()));
  // Only the ledger product's companies, never company 0, by short name.
  ASSERT_EQ(FMain->DBGrid->RowCount(), 3);
  // By character code "Ł" (U+0141) comes after "Z", which would put this company last; the
  // expected order holds only with Polish sorting.
  EXPECT_EQ(FMain->DBGrid->CellText(0, 0), QStringLiteral("Łódzka Hurtownia"));
  EXPECT_EQ(FMain->DBGrid->CellText(1, 0), QStringLiteral("Nowa Firma"));
  EXPECT_EQ(FMain->DBGrid->CellText(2, 0), QStringLiteral("Zakład Usług Ślusarskich"));
  EXPECT_EQ(FMain->DBGrid->CurrentRow(), 0);
  EXPECT_EQ(FMain->DBGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa skrócona"));
  EXPECT_EQ(FMain->DBGrid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
  EXPECT_EQ(FMain->DBGrid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("NIP"));
  EXPECT_EQ(FMain->DBGrid->columnWidth(0), 150);
  EXPECT_EQ(FMain->DBGrid->columnWidth(1), 350);
  EXPECT_EQ(FMain->BNext->text(), QStringLiteral("&Importuj >"));
  // A company is already current in the grid, so it is the empty file field alone that keeps the
  // button disabled. Typing a path enables it, and clearing the field further down disables it
  // again.
  EXPECT_FALSE(FMain->BNext->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), FMain->EKX);
  // The test does not create this file: the button asks for text in the field, not for a file on
  // the disk.
  QTest::keyClicks(FMain->EKX, QStringLiteral("/tmp/sprzedaz.rvm"));
  EXPECT_TRUE(FMain->BNext->isEnabled());
  SaveScreenshot(FMain, QStringLiteral("wizard_page3_file_and_company"));
  // Enter in the file field presses no button either.
  QTest::keyClick(FMain->EKX, Qt::Key_Return);
  EXPECT_EQ(Page(), 3);
  FMain->EKX->clear();
  EXPECT_FALSE(FMain->BNext->isEnabled());

  ClickPrev();
  EXPECT_EQ(Page(), 2);
  // The caption follows the page: "&Importuj >" on page 3 turns back into "&Dalej >" here.
  EXPECT_EQ(FMain->BNext->text(), QStringLiteral("&Dalej >"));
  ClickPrev();
  EXPECT_EQ(Page(), 1);
  ClickPrev();
  EXPECT_EQ(Page(), 0);
  EXPECT_FALSE(FMain->BPrev->isEnabled());

  // Every pass through the database page repeats its whole step.
  QFile::remove(dataDir.filePath(QStringLiteral("Admin_init.ini")));
  // Three clicks lead from page 0 to page 3. The settings file was removed just before, so it can
  // be there afterwards only if leaving the database page wrote it again.
  ClickNext();
  ClickNext();
  ClickNext();
  EXPECT_EQ(Page(), 3);
  EXPECT_TRUE(ReadDataFile(QStringLiteral("Admin_init.ini")).contains(QStringLiteral("Activate=1")));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(NavigationTest, MainWindowShowsTheWizardOnceAndClosesWithIt) {
  RememberServer(Ledger().Name());
  CreateForms();
  EXPECT_EQ(FMaster->windowTitle(), QStringLiteral("ZQ-Rovel Konwerter "));
  bool wizardShown = false;
  // Set up before the main window is shown, because the wizard comes up as a modal dialog on the
  // first activation and the test gets control back only through this action. Its closing Escape
  // ends the wizard, and the main window goes with it.
  WhenModal([&](QWidget* modal) {
    wizardShown = modal == FMain;
    EXPECT_TRUE(FMaster->isVisible());
    EXPECT_TRUE(FMaster->isMaximized());
    // The main window with the wizard above it, as the screen shows them.
    QPixmap screen = FMaster->grab();
    {
      // The inner block ends the painter before the pixmap is handed on; a pixmap should not be
      // copied while it is being painted on.
      QPainter painter(&screen);
      // Both positions are in screen coordinates, so their difference is the wizard's place inside
      // the main window's picture. With the main window at (0, 20) and the wizard at (300, 200),
      // it is drawn at (300, 180).
      painter.drawPixmap(FMain->frameGeometry().topLeft() - FMaster->geometry().topLeft(), FMain->grab());
    }
    // SaveScreenshot is given a widget, so a label of the picture's size carries the composed
    // image.
    QLabel picture;
    picture.setPixmap(screen);
    picture.resize(screen.size());
    SaveScreenshot(&picture, QStringLiteral("main_window"));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  FMaster->showMaximized();
  // Activation comes as an event and may arrive only after showMaximized has returned, so the test
  // waits for its effect instead of checking at once.
  EXPECT_TRUE(WaitFor([] { return FirstActivation == 0; }));
  EXPECT_TRUE(wizardShown);
  EXPECT_TRUE(WaitFor([] { return !FMaster->isVisible(); }));
  EXPECT_FALSE(FMain->isVisible());
  // A further activation shows nothing.
  FMaster->show();
  FMaster->activateWindow();
  // Nothing should happen here, so there is no condition to wait for: the pending events, the
  // activation among them, are handled and then the wizard must still be hidden.
  QApplication::processEvents();
  EXPECT_FALSE(FMain->isVisible());
}

TEST_F(NavigationTest, TheFileButtonFillsTheFileFieldAndCancelChangesNothing) {
  RememberServer(Ledger().Name());
  CreateForms();
  // Started with this argument, the wizard goes to page 3 from the remembered database, without
  // the clicks through the pages before it.
  ShowWizard({QStringLiteral("1")});
  ASSERT_EQ(Page(), 3);
  const QString chosen = workDir.filePath(QStringLiteral("sprzedaz.rvm"));
  {
    // The file is closed at the end of the block and stays empty. It only has to exist, because a
    // dialog in ExistingFile mode does not accept a name that is not there.
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(FMain->OpenDialog->windowTitle(), QStringLiteral("Importuj zapisy z pliku..."));
  EXPECT_EQ(FMain->OpenDialog->nameFilters(),
            QStringList({QStringLiteral("Zapisy z programów Oskano dla Windows (*.rvm)"),
                         QStringLiteral("Zapisy z ZQ-STOVA dla DOS (*.dbf)"), QStringLiteral("Wszystkie pliki (*.*)")}));
  EXPECT_EQ(FMain->OpenDialog->fileMode(), QFileDialog::ExistingFile);

  // Cancelled: the field keeps what it held.
  QTest::keyClicks(FMain->EKX, QStringLiteral("poprzedni.rvm"));
  {
    // A DOS export as such programs name it, in capitals.
    QFile f(workDir.filePath(QStringLiteral("ZAPISY.DBF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  FMain->OpenDialog->setDirectory(workDir.path());
  // The pattern is in small letters and the file name in capitals; the file has to be listed all
  // the same.
  FMain->OpenDialog->selectNameFilter(QStringLiteral("Zapisy z ZQ-STOVA dla DOS (*.dbf)"));
  WhenModal([](QWidget* modal) {
    ASSERT_EQ(modal, FMain->OpenDialog);
    // "listView", like "fileNameEdit" below, is an object name inside Qt's own file dialog. A
    // native dialog of the platform has no such children, so these steps need the Qt one.
    auto* list = modal->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    // The dialog's model reads the folder in the background, so the file may appear in the list a
    // little after the dialog does.
    EXPECT_TRUE(WaitFor([&] {
      // The model holds the whole file tree while the list shows one folder of it, so rows are
      // counted and read under the list's root. The root is fetched again on each try, as it may
      // change while the folder is loading.
      const QModelIndex root = list->rootIndex();
      for (int i = 0; i < list->model()->rowCount(root); ++i)
        if (list->model()->index(i, 0, root).data().toString() == QStringLiteral("ZAPISY.DBF")) return true;
      return false;
    }));
    SaveScreenshot(modal, QStringLiteral("open_file_dialog"));
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  QTest::mouseClick(FMain->BOpenKX, Qt::LeftButton);
  EXPECT_EQ(FMain->EKX->text(), QStringLiteral("poprzedni.rvm"));

  // A file typed into the dialog and confirmed becomes the field's text.
  WhenModal([&](QWidget* modal) {
    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    // A full path, so it does not matter which folder the dialog stands on.
    QTest::keyClicks(name, chosen);
    QTest::keyClick(name, Qt::Key_Return);
  });
  QTest::mouseClick(FMain->BOpenKX, Qt::LeftButton);
  // The chosen path replaces "poprzedni.rvm" and is not added to it.
  EXPECT_EQ(FMain->EKX->text(), chosen);
  EXPECT_TRUE(FMain->BNext->isEnabled());
}

TEST_F(NavigationTest, NoListOfTheFileDialogOutlivesItAndTheNextClickActs) {
  RememberServer(Ledger().Name());
  CreateForms();
  ShowWizard({QStringLiteral("1")});
  ASSERT_EQ(Page(), 3);
  // Two names with the same beginning, so that "sprzedaz_" leaves the completion list something to
  // offer.
  for (const char* name : {"sprzedaz_styczen.rvm", "sprzedaz_luty.rvm"}) {
    QFile f(workDir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  FMain->OpenDialog->setDirectory(workDir.path());
  QApplication::setActiveWindow(FMain);
  QWidget* popup = nullptr;
  WhenModal([&](QWidget* modal) {
    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name && name->completer());
    popup = name->completer()->popup();
    // The field takes the focus, and the completion list comes up, only in an active window.
    QApplication::setActiveWindow(modal);
    name->setFocus();
    // The completion list comes up for the typed beginning of the name.
    QTest::keyClicks(name, QStringLiteral("sprzedaz_"));
    EXPECT_TRUE(WaitFor([&] { return popup->isVisible(); }));
    SaveScreenshot(modal, QStringLiteral("open-dialog-completion"), {popup});
    // With the list open, the rest of the name goes to whatever holds the focus now, as keys from
    // a keyboard would.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("luty.rvm"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  QTest::mouseClick(FMain->BOpenKX, Qt::LeftButton);
  EXPECT_EQ(FMain->EKX->text(), workDir.filePath(QStringLiteral("sprzedaz_luty.rvm")));
  // popup is set inside the action and stays null if the checks there failed, so this guards the
  // uses below.
  ASSERT_TRUE(popup);
  // The file system model may still be reading the folder: give it time.
  QTest::qWait(300);
  // The wait above has a fixed length because the list must stay away: waiting for it to be hidden
  // would succeed at once and miss a list that comes up again later.
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  SaveScreenshot(FMain, QStringLiteral("wizard_page3_file_chosen"));
  // The first click after the dialog goes to the button it is meant for. An
  // open popup holds the pointer, as under a window system: a click goes to it.
  QApplication::setActiveWindow(FMain);
  ASSERT_TRUE(FMain->BNext->isEnabled());
  const QPoint at = FMain->BNext->mapToGlobal(FMain->BNext->rect().center());
  // QTest sends a click straight to the widget it is given, even when a popup lies in the way. So
  // the test redirects it itself: with a list still open the click is spent there, the wizard
  // stays on page 3 and the last check fails.
  if (QWidget* open = QApplication::activePopupWidget())
    QTest::mouseClick(open, Qt::LeftButton, {}, open->mapFromGlobal(at));
  else
    ClickNext();
  EXPECT_EQ(Page(), 4);
}

TEST_F(NavigationTest, AnEmptyCompanyGridKeepsTheImportButtonDisabled) {
  TestLedger empty(QStringLiteral("nocompany"));
  RememberServer(empty.Name());
  CreateForms();
  ShowWizard({QStringLiteral("0")});
  ASSERT_EQ(Page(), 3);
  EXPECT_EQ(FMain->DBGrid->RowCount(), 0);
  EXPECT_FALSE(FMain->GridHasRows);
  // The same path enables the button in the first test, where the grid has rows, so here the empty
  // grid alone keeps it disabled.
  QTest::keyClicks(FMain->EKX, QStringLiteral("/tmp/sprzedaz.rvm"));
  EXPECT_FALSE(FMain->BNext->isEnabled());
}

TEST_F(NavigationTest, ADatabaseThatCannotBeReachedKeepsTheWizardOnTheDatabasePage) {
  // Registered on the server, but not there.
  const QString missing = QStringLiteral("wizard_missing_%1").arg(QCoreApplication::applicationPid());
  // The process id in the name keeps test programs that run side by side from registering or
  // removing each other's row.
  AdminExec(QStringLiteral("master"), QStringLiteral("insert into oskanodbreg (dbnazwa) values ('%1')").arg(missing));
  // The row is removed in a destructor, so it goes even when one of the ASSERT checks below leaves
  // the test early.
  struct Unregister {
    QString name;
    ~Unregister() {
      AdminExec(QStringLiteral("master"), QStringLiteral("delete from oskanodbreg where dbnazwa = '%1'").arg(name));
    }
  } unregister{missing};
  RememberServer(missing);
  const QString remembered = ReadDataFile(QStringLiteral("Admin_init.ini"));
  CreateForms();
  ShowWizard();
  ClickNext();
  ClickNext();
  ASSERT_EQ(Page(), 2);
  ASSERT_EQ(FMain->EBaza->Text(), missing);
  loginExpected = true;
  bool offered = false;
  // The failed connection offers the login dialog. It has to be answered from here, as the click
  // on BNext returns only after the dialog has closed.
  WhenModal([&](QWidget* modal) {
    offered = true;
    auto* cancel = modal->findChild<QPushButton*>(QStringLiteral("BCancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  ClickNext();
  EXPECT_TRUE(offered);
  EXPECT_EQ(Page(), 2);
  // The one box reports the failed connection; cancelling the login adds none.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Wystąpił błąd podczas próby połączenia :\n")));
  // The choice is written only after a successful connection, so the file still equals the copy
  // read before the forms were made.
  EXPECT_EQ(ReadDataFile(QStringLiteral("Admin_init.ini")), remembered);
  EXPECT_FALSE(FMain->ImportMode());
}

TEST_F(NavigationTest, EveryPageShowsItsTextsAndItsShortcutsReachTheirControls) {
  RememberServer(Ledger().Name());
  CreateForms();
  ShowWizard();
  const auto label = [](const char* name) { return FMain->findChild<QLabel*>(QString::fromLatin1(name)); };
  const auto alt = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); };
  // A button's letter presses it as a click that is drawn before it acts.
  const auto turnsTo = [this](int page) { return WaitFor([&] { return Page() == page; }); };
  // Shortcuts act in the active window, as the user's is.
  QApplication::setActiveWindow(FMain);
  QApplication::processEvents();

  ASSERT_EQ(Page(), 0);
  EXPECT_EQ(label("Label1")->text(), QStringLiteral("Szanowny Użytkowniku"));
  EXPECT_TRUE(label("Label1")->font().bold());
  EXPECT_EQ(label("Label2")->text(),
            QStringLiteral("Program importuje zapisy księgowe z programów ZQ-Stova dla Windows, ZQ-Stova dla DOS i ZQ-Pellio"));
  EXPECT_EQ(label("Label3")->text(),
            QStringLiteral("Zalecane jest aby podczas procesu importu na wybranej bazie nie pracował żaden z użytkowników."));
  // In these texts "&" marks the Alt letter and is not shown itself: this button reads
  // "Zaawansowane..." and answers to Alt+A.
  EXPECT_EQ(FMain->BAdvanced->text(), QStringLiteral("Z&aawansowane..."));
  EXPECT_EQ(FMain->BPrev->text(), QStringLiteral("< &Wstecz"));
  EXPECT_EQ(FMain->BClose->text(), QStringLiteral("&Zamknij"));
  alt(Qt::Key_D);
  ASSERT_TRUE(turnsTo(1));

  EXPECT_EQ(label("Label4")->text(), QStringLiteral("Podaj nazwę serwera, do którego chcesz się podłączyć"));
  EXPECT_EQ(label("LSerwer")->text(), QStringLiteral("&Serwer"));
  EXPECT_TRUE(label("LSerwer")->font().bold());
  // The page opens with the focus already in ESerwer, so it is moved away first; otherwise the
  // check would pass even if the shortcut did nothing.
  FMain->BNext->setFocus();
  alt(Qt::Key_S);
  EXPECT_EQ(QApplication::focusWidget(), FMain->ESerwer);
  alt(Qt::Key_D);
  ASSERT_TRUE(turnsTo(2));

  EXPECT_EQ(FMain->GBBaza->title(), QStringLiteral(" Wybierz bazę danych "));
  EXPECT_EQ(label("Label5")->text(), QStringLiteral("Wybierz nazwę bazy danych, do której się chcesz podłączyć"));
  EXPECT_EQ(label("LBaza")->text(), QStringLiteral("&Baza"));
  EXPECT_EQ(FMain->EBaza->maxVisibleItems(), 10);
  EXPECT_FALSE(FMain->EBaza->isEditable());
  // EBaza has the focus from the start of the page, as ESerwer had, so it is moved away here too.
  FMain->BNext->setFocus();
  alt(Qt::Key_B);
  EXPECT_EQ(QApplication::focusWidget(), FMain->EBaza);
  // Back and on again by the buttons' own letters.
  alt(Qt::Key_W);
  ASSERT_TRUE(turnsTo(1));
  alt(Qt::Key_D);
  ASSERT_TRUE(turnsTo(2));
  alt(Qt::Key_D);
  ASSERT_TRUE(turnsTo(3));
  EXPECT_TRUE(boxes.empty());

  EXPECT_EQ(FMain->GBWsadnik->title(), QStringLiteral(" Wybierz plik z zapisami do importu "));
  EXPECT_EQ(label("LPlik")->text(), QStringLiteral("&Plik zapisów"));
  EXPECT_EQ(label("LFirma")->text(), QStringLiteral("Importuj do &firmy"));
  EXPECT_EQ(FMain->EKX->toolTip(), QStringLiteral("Szukanie"));
  // The grid's letter comes first because the page opens with the focus in EKX: Alt+F takes it
  // away, and only then does Alt+P have something to bring back.
  alt(Qt::Key_F);
  EXPECT_EQ(QApplication::focusWidget(), FMain->DBGrid);
  alt(Qt::Key_P);
  EXPECT_EQ(QApplication::focusWidget(), FMain->EKX);
}
