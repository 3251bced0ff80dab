/*
 * Loads the demo ledger into a database of its own, points the program at it through an ini file
 * and an environment variable, and drives the main form with simulated clicks and keys. The
 * constructor ends by creating the forms. Close destroys them and Reopen makes them again, while
 * the database, both directories and the message box handler last as long as the object. Boxes
 * never wait for a person: the handler records each one and answers it at once.
 */
#include "ImportWizard.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "Advanced.h"
#include "Firmab.h"
#include "Kontrahentb.h"
#include "Rejestrb.h"
#include "Login.h"
#include "Main.h"
#include "Message.h"
#include "ProgramForms.h"
#include "WizardSupport.h"
#include "components/ZQDBGrid.h"
#include "core/Data.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

ImportWizard::ImportWizard(const QString& tag) : db(tag) {
  QFile demo(QStringLiteral(LEDGER_SOURCE_DIR "/db/demo.sql"));
  EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
  db.Exec(QString::fromUtf8(demo.readAll()));
  TIniFile admin(data.filePath(QStringLiteral("Admin_init.ini")));
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Server"), db.Server().DataSource());
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("DBName"), db.Name());
  admin.WriteString(QStringLiteral("DATABASE"), QStringLiteral("Activate"), QStringLiteral("1"));
  qputenv("OSKANO_DATA_PATH", data.path().toLocal8Bit());

  // The box is recorded before onBox runs and the queue is read after it, so onBox can still push
  // the answer for the very box it was given.
  SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
    boxes.push_back({text, caption, flags});
    if (onBox) onBox(boxes.back());
    if (!boxAnswers.empty()) {
      const int answer = boxAnswers.front();
      boxAnswers.pop_front();
      return answer;
    }
    // The low four bits hold the button set, as in Windows MessageBox flags; icon bits lie above
    // them and must not affect the match.
    switch (flags & 0x0F) {
      case mb::YESNOCANCEL:
      case mb::YESNO:
        return mb::IDYES;
      default:
        return mb::IDOK;
    }
  });

  Reopen();
}

void ImportWizard::Reopen() {
  if (wizard) return;
  CreateProgramForms();
  wizard = FMain;
  wizard->CommandLine = {QStringLiteral("0"), QString(), db.ConnectionString()};
}

ImportWizard::~ImportWizard() {
  // The handler captures this, so it has to go before the object does, but only after Close, so
  // that boxes shown while the forms end are still answered.
  Close();
  SetMessageBoxHandler(nullptr);
  qunsetenv("OSKANO_DATA_PATH");
}

void ImportWizard::Close() {
  if (!wizard) return;
  DestroyProgramForms();
  wizard = nullptr;
}

bool ImportWizard::Open() {
  wizard->show();
  return WaitFor([this] { return wizard->PageControl->currentIndex() == 3; });
}

QString ImportWizard::WriteEntryFile(const QString& name, const std::vector<EntryRecord>& records) {
  const QString path = files.filePath(name);
  EXPECT_TRUE(WriteFileBytes(path, BuildEntryFile(records)));
  return path;
}

void ImportWizard::TypeFile(const QString& path) {
  QTest::mouseClick(wizard->EKX, Qt::LeftButton);
  wizard->EKX->selectAll();
  QTest::keyClick(wizard->EKX, Qt::Key_Delete);
  QTest::keyClicks(wizard->EKX, path);
}

bool ImportWizard::ClickCompany(const QString& shortName) {
  TZQDBGrid* grid = wizard->DBGrid;
  // A negative row means the name is not listed; nothing is clicked then.
  const int row = RowNamed(grid, shortName);
  if (row < 0) return false;
  const QRect cell = grid->visualRect(grid->model()->index(row, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  return grid->CurrentRow() == row;
}

void ImportWizard::ClickNext() { QTest::mouseClick(wizard->BNext, Qt::LeftButton); }
void ImportWizard::ClickPrev() { QTest::mouseClick(wizard->BPrev, Qt::LeftButton); }
void ImportWizard::ClickClose() { QTest::mouseClick(wizard->BClose, Qt::LeftButton); }

int ImportWizard::Count(const QString& where) const {
  // The condition is appended bare after "and", so one containing "or" needs its own parentheses.
  return db.Scalar(QStringLiteral("select count(*) from rv_zapis where nr_dokumentu like 'IMP/%'") +
                   (where.isEmpty() ? QString() : " and " + where))
      .toInt();
}

QStringList ImportWizard::BoxTexts() const {
  QStringList texts;
  for (const Box& b : boxes) texts << b.text;
  return texts;
}

EntryRecord SaleRecord(int format, int key, double net) {
  EntryRecord r(format);
  const QDate day(2024, 1, 10);
  // The amounts follow a 23% rate: net 100 gives vat0 23 and amount 123.
  r.SetInt("key", key)
      .SetDate("entryDate", day)
      .SetDate("receiptDate", day)
      .SetDate("issueDate", day)
      .SetDate("incomeDate", day)
      .Set("number", QStringLiteral("IMP/%1").arg(key))
      .Set("name", QStringLiteral("Piekarnia Źródełko"))
      .Set("address", QStringLiteral("90-001 Łódź, ul. Piotrkowska 12"))
      .Set("description", QStringLiteral("Sprzedaż towarów"))
      .Set("remarks", QStringLiteral("uwagi"))
      .Set("nip", QStringLiteral("727-123-45-67"))
      .SetInt("column", 7)
      .SetInt("kind", 1)
      .SetAmount("amount", net * 1.23)
      .SetAmount("net0", net)
      .SetAmount("vat0", net * 0.23);
  if (format == 11 || format == 13) r.SetDate("paymentDate", day.addDays(14));
  return r;
}
