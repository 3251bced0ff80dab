// The import run: one entry file into the current company in one transaction,
// with the wizard busy while it lasts.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>
#include <climits>

#include "Guard.h"
#include "Kontrahentb.h"
#include "Main.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"

int TFMain::FileSizeOf(const QString& name) {
  const QFileInfo info(name);
  if (!info.exists()) return 0;
  return int(std::min<qint64>(info.size(), INT_MAX));
}

void TFMain::SetBusy(bool busy) {
  // A second press of "Przerwij" while the run is still on the stack keeps
  // the abort and the buttons as they are: the run returns to idle itself.
  if (!busy && FRunActive) {
    FAbortRequested = true;
    return;
  }
  FAbortRequested = false;
  BPrev->setEnabled(!busy);
  BNext->setEnabled(!busy);
  BAdvanced->setEnabled(!busy);
  BClose->setText(busy ? QStringLiteral("Przerwij") : QStringLiteral("&Zamknij"));
  BCloseTag = busy ? 666 : 0;
}

void TFMain::RunImport() {
  if (FRunActive) return;
  const QString path = EKX->text();
  if (!QFileInfo(path).isFile()) {
    MessageBox(QStringLiteral("Plik ") + path + QStringLiteral(" nie istnieje."), QStringLiteral("Uwaga"), 0x30);
    return;
  }
  EnsureCountryAndCurrency();

  FRunActive = true;
  // A detail that no question of an earlier run showed belongs to that run.
  FLastErrorDetail.clear();
  try {
    PageControl->setCurrentIndex(5);
    ClearReport();
    LStatusP->setText(path);
    // Busy before the first report line: adding it reads the input that came
    // while the run waited for the ledger, and a close request in it must
    // find the run busy and ask it to stop.
    SetBusy(true);
    AddReportLine(QStringLiteral("Przygotowanie pliku ") + path);
    ::ProcessMessages();
    LumpSumRateIndex = CStawkaRyczaltowa->currentIndex() + 1;

    QString file = path;
    bool prepared = true;
    if (path.size() >= 4 && path.right(4).toLower() == QLatin1String(".dbf")) {
      RVDProgress->setValue(0);
      DBFProgress->setValue(0);
      LStatus->clear();
      LStatusP->clear();
      DBFProgress->setMaximum(100);
      ::ProcessMessages();
      const QString base = path.left(path.size() - 4);
      prepared = RunDosConverter(base, true, 1.0);
      file = base + QStringLiteral(".rvd");
    } else {
      DBFProgress->setMaximum(100);
      DBFProgress->setValue(0);
      RVDProgress->setValue(0);
    }

    if (!prepared) {
      if (FAbortRequested)
        AddReportLine(QStringLiteral("Konwersja została przerwana"));
      else
        MessageBox(QStringLiteral("Błąd przygotowania pliku ") + path, QStringLiteral("Uwaga"), 0x30);
    } else {
      LStatus->setText(path);
      DBFProgress->setValue(100);
      const TAdvancedFlags& advanced = Advanced();
      ContinueOnConversionError = advanced.FKontynuujKonwersja;
      ContinueOnFileError = advanced.FKontynuujPlik;
      FKontrahentB->AlwaysAddNew = advanced.FDodajKontrahenta;
      AddReportLine(QStringLiteral("Konwersja zapisu"));
      ::ProcessMessages();
      // A maximum of 0 would turn the bar into a busy indicator.
      RVDProgress->setMaximum(std::max(FileSizeOf(file), 1));
      RunEntryImport(CurrentCompanyField(0), file);
    }
  } catch (...) {
    // The engine has already rolled back and deleted its converters.
    ShowCurrentException();
  }
  FRunActive = false;
  SetBusy(false);
}
