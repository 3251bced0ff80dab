// Where the wizard finds its settings: the data directory from the
// administration library, the ini files in it, the rovel.ini template, and the
// warnings about a missing default database.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Main.h"
#include "WizardFixture.h"
#include "WizardSupport.h"
#include "core/Data.h"
#include "fixtures/FileSizeLimit.h"
#include "platform/MessageBox.h"

namespace {

// The expected texts are compared as whole strings, CR LF pairs included, both with the recorded
// boxes and with the text of the real QMessageBox.
const QString kCaption = QStringLiteral("ZQ-Rovel Ostrzeżenie");
const QString kNoAdministrator = QStringLiteral(
    "ZQ-Rovel dla Windows wykrył brak domyślnej bazy danych\r\noraz brak programu \"Administrator programu "
    "ZQ-Rovel\" na tym kompuerze.\r\nZainstaluj \"Administratora programu ZQ-Rovel\" baz danych lub\r\n"
    "bezpośrednio wprowadź bazę danych z którą chcesz pracować.");
const QString kStartAdministrator = QStringLiteral(
    "ZQ-Rovel dla Windows wykrył brak domyślnej bazy danych.\r\n\r\nUWAGA !\r\n\"Administrator programu "
    "ZQ-Rovel\" przeprowadza proces instalacji\r\nbazy danych i przygotowuje program ZQ-Rovel dla Windowsdo "
    "pracy.\r\n\r\nCzy chcesz uruchomić \"Administratora programu ZQ-Rovel\" ?");

// Latin-1 turns each byte into one character, so comparing the result with another file read the
// same way compares the two byte for byte. If the template cannot be opened, the test is marked as
// failed and the text is empty.
QString templateText() {
  QFile f(QStringLiteral(LEDGER_SOURCE_DIR "/src/wizard/Szablony/rovel.ini"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromLatin1(f.readAll());
}

}  // namespace

using SettingsTest = WizardTest;

// Activate=1 makes Admin_init.ini the source even when it names neither server nor database; with
// Activate=0 or without the file, Login.ini is used. The server field is checked twice because it
// can change when the wizard is shown: in the row "Activate 0" it reads serwer-admin after
// CreateForms and serwer-login after ShowWizard.
TEST_F(SettingsTest, ServerAndDatabaseComeFromTheFileThatActivateNames) {
  struct Case {
    const char* what;
    QString adminInit;  // empty: no file
    QString loginIni;
    // createdServer is the field's text before the show handler has run; server and database are
    // the values after it.
    QString createdServer, server, database;
  };
  const QString login = QStringLiteral("[DATABASE]\nServer=serwer-login\nDBName=baza_login\n");
  const std::vector<Case> cases = {
      {"Activate 1", "[DATABASE]\nActivate=1\nServer=serwer-admin\nDBName=baza_admin\n", login, "serwer-admin",
       "serwer-admin", "baza_admin"},
      {"Activate 0", "[DATABASE]\nActivate=0\nServer=serwer-admin\nDBName=baza_admin\n", login, "serwer-admin",
       "serwer-login", "baza_login"},
      {"Activate 1 without the keys", "[DATABASE]\nActivate=1\n", login, "", "", ""},
      {"no Admin_init.ini", "", login, "", "serwer-login", "baza_login"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The data directory lasts for the whole test, so the file of the previous row has to go
    // before the row that expects none.
    QFile::remove(dataDir.filePath(QStringLiteral("Admin_init.ini")));
    if (!c.adminInit.isEmpty()) WriteDataFile(QStringLiteral("Admin_init.ini"), c.adminInit);
    WriteDataFile(QStringLiteral("Login.ini"), c.loginIni);
    boxes.clear();
    CreateForms();
    EXPECT_EQ(DataPath, dataDir.path());
    EXPECT_EQ(FMain->ESerwer->text(), c.createdServer);
    ShowWizard();
    EXPECT_EQ(FMain->ESerwer->text(), c.server);
    EXPECT_EQ(FMain->DefaultDatabase, c.database);
    // Without arguments the wizard waits on its first page.
    EXPECT_EQ(Page(), 0);
    // An empty database name costs one warning. That is the row "Activate 1 without the keys"; the
    // other three rows name a database and must show no box.
    EXPECT_EQ(boxes.size(), c.database.isEmpty() ? 1u : 0u);
    DestroyForms();
  }
}

TEST_F(SettingsTest, TemplateIsCopiedOnlyWhereNoRovelIniIsYet) {
  const QString rovel = dataDir.filePath(QStringLiteral("rovel.ini"));
  RememberServer(QStringLiteral("demo"));
  CreateForms();
  QFile copied(rovel);
  // Read while the forms still exist, because destroying them can write rovel.ini too, as the last
  // test shows.
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(copied.readAll()), templateText());
  copied.close();
  DestroyForms();

  WriteDataFile(QStringLiteral("rovel.ini"), QStringLiteral("[Konwerter]\nSekwencjaVAT=HABCDEFG\nRyczaltIndex=4\n"));
  // Read back through the same conversion as the later check, so both sides have the same line
  // ends and encoding.
  const QString mine = ReadDataFile(QStringLiteral("rovel.ini"));
  CreateForms();
  EXPECT_EQ(ReadDataFile(QStringLiteral("rovel.ini")), mine);
}

TEST_F(SettingsTest, WithoutADataDirectoryNothingIsReadOrWrittenAtTheRoot) {
  // Files of these names may already be at the root of the machine, so the test checks that their
  // presence has not changed, not that they are absent.
  const bool adminAtRoot = QFileInfo::exists(QStringLiteral("/Admin_init.ini"));
  const bool rovelAtRoot = QFileInfo::exists(QStringLiteral("/rovel.ini"));
  // The ledger must exist before the wizard lists the databases, or findText below would not find
  // its name.
  TestLedger& ledger = Ledger();
  CreateForms(false);
  EXPECT_TRUE(DataPath.isEmpty());
  ShowWizard();
  // No default database is known, so the wizard warns, and no more.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNoAdministrator);

  ClickNext();
  QTest::keyClicks(FMain->ESerwer, DataSource());
  ClickNext();
  ASSERT_EQ(Page(), 2);
  const int item = FMain->EBaza->findText(ledger.Name());
  // findText gives -1 for a missing name, and the key presses below would then never start, so the
  // test stops here.
  ASSERT_GE(item, 0);
  EXPECT_EQ(FMain->EBaza->currentIndex(), -1);
  FMain->EBaza->setFocus();
  // Nothing is selected at first (index -1), so reaching the item takes item + 1 presses: for item
  // 2 the index goes from -1 through 0 and 1 to 2.
  for (int i = 0; i <= item; ++i) QTest::keyClick(FMain->EBaza, Qt::Key_Down);
  EXPECT_EQ(FMain->EBaza->Text(), ledger.Name());
  ClickNext();
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(boxes.size(), 1u);
  DestroyForms();
  // Checked after the forms are gone, so that anything written while they close is covered as
  // well.
  EXPECT_EQ(QFileInfo::exists(QStringLiteral("/Admin_init.ini")), adminAtRoot);
  EXPECT_EQ(QFileInfo::exists(QStringLiteral("/rovel.ini")), rovelAtRoot);
}

TEST_F(SettingsTest, WarnsOfAMissingDefaultDatabaseAndGoesOn) {
  // The server is named but DBName is missing, so the field can be filled while the default
  // database stays unknown.
  WriteDataFile(QStringLiteral("Admin_init.ini"), QStringLiteral("[DATABASE]\nActivate=1\nServer=serwer\n"));
  CreateForms();
  // The real box, as the user sees it.
  SetMessageBoxHandler(nullptr);
  bool shown = false;
  // Has to be armed before ShowWizard: the box keeps control in its own event loop, and the click
  // at the end of this action is what lets the call return.
  WhenModal([&](QWidget* modal) {
    auto box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    shown = true;
    EXPECT_EQ(box->windowTitle(), kCaption);
    EXPECT_EQ(box->text(), kNoAdministrator);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->buttons().size(), 1);
    SaveScreenshot(box, QStringLiteral("warning_no_default_database"));
    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
  });
  ShowWizard();
  EXPECT_TRUE(WaitFor([&] { return shown; }));
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(FMain->ESerwer->text(), QStringLiteral("serwer"));
}

TEST_F(SettingsTest, OffersTheAdministratorProgramAndEndsWhenItIsStarted) {
  // An administration program in the working directory that leaves a mark.
  const QString marker = workDir.filePath(QStringLiteral("started"));
  {
    // The inner block closes the file before it is run. Linux refuses to execute a file that is
    // still open for writing.
    QFile program(workDir.filePath(QStringLiteral("Administrator.exe")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script writes its arguments to the marker, whose mere existence proves the start. The
    // quotes keep a path with spaces in one piece.
    program.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
  }
  // An empty DBName leaves the default database unknown, while the program in the working
  // directory turns the plain warning into a question.
  RememberServer(QString());

  // No: the wizard goes on, and nothing is started.
  answers = {mb::IDNO};
  CreateForms();
  ShowWizard();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kStartAdministrator);
  EXPECT_EQ(boxes[0].caption, kCaption);
  // 0x34 is the warning icon (0x30) together with the Yes and No buttons (0x04).
  EXPECT_EQ(boxes[0].flags, 0x34);
  EXPECT_TRUE(FMain->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(marker));
  DestroyForms();

  // Yes, in the real box: the program is started and the wizard ends at
  // once, although its command line would have made it advance.
  SetMessageBoxHandler(nullptr);
  WhenModal([&](QWidget* modal) {
    auto box = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), kCaption);
    EXPECT_EQ(box->text(), kStartAdministrator);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Tak"));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("&Nie"));
    // Esc is no answer to the question.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    QApplication::processEvents();
    // By default Qt treats a lone No button as the answer to Esc, so the box stays open only if it
    // was set up to ignore that key.
    EXPECT_TRUE(box->isVisible());
    SaveScreenshot(box, QStringLiteral("warning_start_administrator"));
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  CreateForms();
  ShowWizard({QStringLiteral("1")});
  // The program runs as a process of its own and may write its marker some time after ShowWizard
  // has returned.
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(marker); }));
  EXPECT_TRUE(WaitFor([] { return !FMain->isVisible(); }));
  EXPECT_EQ(Page(), 0);
  EXPECT_FALSE(DataM->ADOConnection.Connected());
}

TEST_F(SettingsTest, AnAdministratorProgramThatCannotStartIsReportedAndTheWizardStays) {
  // Found in the working directory, but not a program that can run.
  {
    QFile program(workDir.filePath(QStringLiteral("Administrator.exe")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("nie program\n");
    // Without the execute permission the file is found but cannot be started, which is the case
    // this test needs.
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  RememberServer(QString());
  answers = {mb::IDYES};
  CreateForms();
  ShowWizard();
  // The scripted Yes goes to the question. The error box that follows finds the script empty and
  // gets the fixture's default answer, OK.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kStartAdministrator);
  EXPECT_EQ(boxes[1].text, QStringLiteral("Nie można uruchomić programu \"Administrator.exe\"."));
  EXPECT_EQ(boxes[1].caption, QStringLiteral("Konwerter ZQ-Rovel"));
  EXPECT_EQ(boxes[1].flags, 0x10);
  QApplication::processEvents();
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_EQ(Page(), 0);
  // Shows that the wizard still reacts after the failed start and has not merely stayed visible.
  QTest::mouseClick(FMain->BNext, Qt::LeftButton);
  EXPECT_EQ(Page(), 1);
}

TEST_F(SettingsTest, TheDataDirectoryIsTheOneTheLibraryNamesOrNone) {
  const QString dir = dataDir.path();
  // The length is 301 characters whatever the temporary directory is called: for a dir of 20 it is
  // 20, the slash and 280 letters. The library's buffer takes 259 bytes and the NUL, so it hands
  // over an empty path.
  const QString tooLong = dir + QLatin1Char('/') + QString(300 - dir.size(), QLatin1Char('d'));
  const QString polish = dir + QStringLiteral("/dane użytkownika Łódź");
  ASSERT_TRUE(QDir().mkpath(polish));
  struct Case {
    const char* what;
    QString named;
    QString dataPath;
  };
  // Trailing slashes are dropped. Letters such as Ł have a byte in Windows-1250 and must survive
  // the conversion there and back; U+00E5 has none, so the library gives no directory at all
  // rather than a similar name.
  const std::vector<Case> cases = {
      {"a directory", dir, dir},
      {"a directory with a trailing slash", dir + QStringLiteral("//"), dir},
      {"a path that does not fit the buffer", tooLong, QString()},
      {"a directory with Polish letters", polish, polish},
      {"a directory with a letter Windows-1250 lacks", dir + QStringLiteral("/dane-\u00e5"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qputenv("OSKANO_DATA_PATH", QFile::encodeName(c.named));
    // DataPath is global and outlives the wizard. Without this, a row that expects no directory
    // could still see the one from the row before.
    DataPath.clear();
    // The wizard is constructed before anything else exists.
    auto* wizard = new TFMain;
    EXPECT_EQ(DataPath, c.dataPath);
    // The template lands in the very directory named.
    if (!c.dataPath.isEmpty()) {
      EXPECT_TRUE(QFileInfo::exists(c.named + QStringLiteral("/rovel.ini")));
    }
    delete wizard;
  }
  // These wizards were not made by CreateForms, so DestroyForms returns early in TearDown and
  // would not clear the path.
  DataPath.clear();
}

// Settings that cannot be written (here: a file size limit, as a full disk
// acts) stay as they were, and the user is told in Polish which file and why:
// the database page stays where it is, and the end of the program goes on.
TEST_F(SettingsTest, SettingsThatCannotBeWrittenStayAsTheyWere) {
  RememberServer(Ledger().Name());
  CreateForms();
  ShowWizard();
  ClickNext();
  ClickNext();
  ASSERT_EQ(Page(), 2);
  const QByteArray admin = ReadDataBytes(QStringLiteral("Admin_init.ini"));
  const QByteArray rovel = ReadDataBytes(QStringLiteral("rovel.ini"));
  // Both files must be longer than the limit set below, or writing them again could succeed: the
  // first two lines of Admin_init.ini already take 24 bytes.
  ASSERT_GT(admin.size(), 16);
  ASSERT_GT(rovel.size(), 16);

  SetMessageBoxHandler(nullptr);
  ScopedFileSizeLimit limit(16);
  QStringList shown;
  // Arms the answer for one box, so it is called again before each step that should fail. The
  // picture name is captured by value because the action runs after this lambda has returned; what
  // it captures by reference belongs to the test and lives longer.
  auto answerBox = [&](const char* picture) {
    WhenModal([&, picture](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_TRUE(box);
      shown << box->text();
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Konwerter ZQ-Rovel"));
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      ASSERT_EQ(box->buttons().size(), 1);
      // The picture is larger than 16 bytes too, so the limit is lifted to save it and put back
      // before the click lets the wizard go on.
      limit.Lift();
      SaveScreenshot(box, QString::fromLatin1(picture));
      limit.Apply();
      QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    });
  };
  answerBox("settings_not_written_admin_init");
  ClickNext();
  EXPECT_EQ(Page(), 2);
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_EQ(shown, QStringList{QStringLiteral("Nie można zapisać pliku %1: przekroczony dopuszczalny rozmiar pliku")
                                   .arg(dataDir.filePath(QStringLiteral("Admin_init.ini")))});

  // The second failure comes while the forms are being destroyed, so the box must be expected
  // before that call.
  answerBox("settings_not_written_rovel");
  DestroyForms();
  limit.Lift();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1], QStringLiteral("Nie można zapisać pliku %1: przekroczony dopuszczalny rozmiar pliku")
                          .arg(dataDir.filePath(QStringLiteral("rovel.ini"))));
  EXPECT_EQ(ReadDataBytes(QStringLiteral("Admin_init.ini")), admin);
  EXPECT_EQ(ReadDataBytes(QStringLiteral("rovel.ini")), rovel);
  // Hidden files are listed as well, so a partial or temporary file left by a failed write would
  // show up here.
  EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("Admin_init.ini"), QStringLiteral("rovel.ini")}));
}
