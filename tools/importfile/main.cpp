// importfile: imports one entry file into one company of a ledger database,
// as the wizard's import run does, with every answer given on the command
// line. Exit code 0: the file was committed; 1: it was rolled back or could
// not be imported; 2: wrong usage.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/Data.h"
#include "fixtures/FakeHost.h"
#include "import/Convert.h"
#include "import/ImportRun.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"

namespace {

QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}
QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

// The scripted wizard with one fixed answer per kind of question.
class ToolHost : public FakeHost {
public:
  int continueAnswer = mb::IDYES;
  int contractorAnswer = -1;
  int duplicateAnswer = mb::IDYES;
  bool quiet = false;

  ToolHost() {
    SetMessageBoxHandler([this](const QString& text, const QString& caption, int flags) {
      boxes.push_back({text, caption, flags});
      if (!quiet) out() << "[box " << caption << "] " << text << Qt::endl;
      if (flags == 0x33) return duplicateAnswer;
      switch (flags & 0x0F) {
        case mb::YESNOCANCEL:
        case mb::YESNO:
          return mb::IDYES;
        default:
          return mb::IDOK;
      }
    });
  }

  int AskContinue(const QString& message) override {
    FakeHost::AskContinue(message);
    if (!quiet) out() << "[question] " << message << " -> " << continueAnswer << Qt::endl;
    return continueAnswer;
  }

  int AskContractor(int companyId, const QString& name, const QString& address, const QString& nip) override {
    if (alwaysAddNew) return -1;
    contractorQuestions.push_back({companyId, name, address, nip});
    return contractorAnswer;
  }
};

int Usage(const QCommandLineParser& parser, const QString& message) {
  err() << "importfile: " << message << "\n\n" << parser.helpText() << Qt::flush;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Imports one entry file into one company of a ledger database."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The entry file."));
  const QCommandLineOption connection(QStringLiteral("connection"), QStringLiteral("Connection string."),
                                      QStringLiteral("string"));
  const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("id_firmy of the company."),
                                   QStringLiteral("id"));
  const QCommandLineOption reg(QStringLiteral("register"),
                               QStringLiteral("Import into this VAT register (register mode)."), QStringLiteral("id"));
  const QCommandLineOption variant(QStringLiteral("variant"), QStringLiteral("The register's WARIANT_VAT7."),
                                   QStringLiteral("n"), QStringLiteral("0"));
  const QCommandLineOption docKind(QStringLiteral("doc-kind"), QStringLiteral("The register's Rodzaj_Dokumentu."),
                                   QStringLiteral("n"), QStringLiteral("0"));
  const QCommandLineOption noSales(QStringLiteral("no-sales-to-ledger"),
                                   QStringLiteral("Keep sales entries out of the ledger (\"Nie importuj sprzedaży do księgi\")."));
  const QCommandLineOption lumpSum(QStringLiteral("lump-sum"), QStringLiteral("Lump-sum rate index 0 to 5."),
                                   QStringLiteral("n"), QStringLiteral("0"));
  const QCommandLineOption rateOrder(QStringLiteral("rate-order"), QStringLiteral("Order of the VAT-rate columns."),
                                     QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFGH"));
  const QCommandLineOption contOnError(QStringLiteral("continue-on-error"),
                                       QStringLiteral("Go on after a failed record without asking."));
  const QCommandLineOption contOnFileError(QStringLiteral("continue-on-file-error"),
                                           QStringLiteral("Go on after a failed file open without asking."));
  const QCommandLineOption alwaysAddNew(QStringLiteral("always-add-new"),
                                        QStringLiteral("Add every contractor that no lookup finds."));
  const QCommandLineOption skipKx(QStringLiteral("skip-kx"), QStringLiteral("Skip the ledger-entry records."));
  const QCommandLineOption cont(QStringLiteral("continue"), QStringLiteral("Answer to the continue question (default yes)."),
                                QStringLiteral("yes|no|all"), QStringLiteral("yes"));
  const QCommandLineOption dup(QStringLiteral("duplicate"), QStringLiteral("Answer to the duplicate question (default yes: add it again)."),
                               QStringLiteral("yes|no|cancel"), QStringLiteral("yes"));
  const QCommandLineOption contractor(QStringLiteral("contractor"),
                                      QStringLiteral("Answer of the contractor dialog (default new)."), QStringLiteral("new|ID"),
                                      QStringLiteral("new"));
  const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print nothing but errors."));
  parser.addOptions({connection, company, reg, variant, docKind, noSales, lumpSum, rateOrder, contOnError,
                     contOnFileError, alwaysAddNew, skipKx, cont, dup, contractor, quiet});

  if (!parser.parse(app.arguments())) return Usage(parser, parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    out() << parser.helpText() << Qt::flush;
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  if (files.size() != 1) return Usage(parser, QStringLiteral("exactly one entry file expected"));
  if (!parser.isSet(connection)) return Usage(parser, QStringLiteral("--connection is required"));
  bool ok = false;
  const int companyId = parser.value(company).toInt(&ok);
  if (!parser.isSet(company) || !ok) return Usage(parser, QStringLiteral("--company needs a number"));

  ToolHost host;
  host.quiet = parser.isSet(quiet);
  host.entryFilePath = files.first();
  host.importMode = true;
  host.ledgerMode = !parser.isSet(reg);
  if (parser.isSet(reg)) {
    bool okR = false, okV = false, okD = false;
    host.selectedRegisterId = parser.value(reg).toInt(&okR);
    host.selectedVatVariant = parser.value(variant).toInt(&okV);
    host.selectedDocumentKind = parser.value(docKind).toInt(&okD);
    if (!okR || !okV || !okD) return Usage(parser, QStringLiteral("--register, --variant and --doc-kind need numbers"));
  }
  host.noSalesToLedger = parser.isSet(noSales);
  const int lump = parser.value(lumpSum).toInt(&ok);
  if (!ok || lump < 0 || lump > 5) return Usage(parser, QStringLiteral("--lump-sum must be 0 to 5"));
  const QString order = parser.value(rateOrder).toUpper();
  {
    QString sorted = order;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != QLatin1String("ABCDEFGH")) return Usage(parser, QStringLiteral("--rate-order must arrange A to H"));
  }
  host.rateOrder = order;
  host.advanced.FKontynuujKonwersja = parser.isSet(contOnError);
  host.advanced.FKontynuujPlik = parser.isSet(contOnFileError);
  host.advanced.FDodajKontrahenta = parser.isSet(alwaysAddNew);
  host.advanced.FKX = parser.isSet(skipKx);

  const QString c = parser.value(cont);
  if (c == QLatin1String("yes"))
    host.continueAnswer = 6;
  else if (c == QLatin1String("no"))
    host.continueAnswer = 7;
  else if (c == QLatin1String("all"))
    host.continueAnswer = 10;
  else
    return Usage(parser, QStringLiteral("--continue takes yes, no or all"));
  const QString d = parser.value(dup);
  if (d == QLatin1String("yes"))
    host.duplicateAnswer = mb::IDYES;
  else if (d == QLatin1String("no"))
    host.duplicateAnswer = mb::IDNO;
  else if (d == QLatin1String("cancel"))
    host.duplicateAnswer = mb::IDCANCEL;
  else
    return Usage(parser, QStringLiteral("--duplicate takes yes, no or cancel"));
  const QString k = parser.value(contractor);
  if (k == QLatin1String("new")) {
    host.contractorAnswer = -1;
  } else {
    host.contractorAnswer = k.toInt(&ok);
    if (!ok || host.contractorAnswer <= 0) return Usage(parser, QStringLiteral("--contractor takes new or a key"));
  }

  const QString path = files.first();
  if (path.size() >= 4 && path.right(4).toLower() == QLatin1String(".dbf"))
    return Usage(parser, QStringLiteral("DOS exports (.dbf) need the external converter; give the .rvd file"));

  int rc = 1;
  try {
    TDataM dataModule;
    if (!DataM) DataM = &dataModule;
    DataM->ConnectionStringParam = parser.value(connection);
    DataM->UseGivenConnectionString = true;
    if (!DataM->Connect(QString(), QString())) {
      err() << "importfile: cannot connect with the given connection string" << Qt::endl;
    } else if (!QFileInfo::exists(path)) {
      err() << "importfile: Plik " << path << " nie istnieje." << Qt::endl;
    } else {
      EnsureCountryAndCurrency();
      host.AddReportLine(QStringLiteral("Przygotowanie pliku ") + path);
      LumpSumRateIndex = lump;
      ContinueOnConversionError = host.advanced.FKontynuujKonwersja;
      ContinueOnFileError = host.advanced.FKontynuujPlik;
      host.alwaysAddNew = host.advanced.FDodajKontrahenta;
      host.AddReportLine(QStringLiteral("Konwersja zapisu"));
      rc = RunEntryImport(companyId, path) ? 0 : 1;
    }
    if (DataM == &dataModule) DataM = nullptr;
  } catch (const std::exception& e) {
    err() << "importfile: " << QString::fromUtf8(e.what()) << Qt::endl;
    rc = 1;
  }

  if (!host.quiet) out() << host.ReportText() << Qt::endl;
  return rc;
}
