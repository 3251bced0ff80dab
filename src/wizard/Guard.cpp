#include "Guard.h"

#include <algorithm>
#include <vector>

#include "core/Data.h"
#include "platform/Errors.h"
#include "platform/MessageBox.h"
#include "platform/ado/Ado.h"

namespace {

// Only the database page opens the connections afresh; with a connection
// string given on the command line that page connects nothing, and only a
// new start of the program does.
QString ReconnectAdvice() {
  if (DataM && DataM->UseGivenConnectionString)
    return QStringLiteral("Aby połączyć się ponownie, zamknij program i uruchom go jeszcze raz.");
  return QStringLiteral(
      "Aby połączyć się ponownie, wróć przyciskiem „< Wstecz” do strony „Wybierz bazę danych” i naciśnij „Dalej >”.");
}

std::vector<const ado::TADOConnection*> ClosedConnections() {
  std::vector<const ado::TADOConnection*> closed;
  if (!DataM) return closed;
  for (const ado::TADOConnection* c :
       {&DataM->ADOConnection, &DataM->IntegratedConnection, &DataM->MaxValuesConnection, &DataM->BrowseConnection})
    if (!c->Connected()) closed.push_back(c);
  return closed;
}

// The connections found closed when a lost connection was last reported.
// While they all stay closed nothing has connected again since, and a loss
// met on any connection is the one the user has already been told of.
struct ReportedLoss {
  const TDataM* dataModule = nullptr;
  std::vector<const ado::TADOConnection*> closed;
};
ReportedLoss& LastReportedLoss() {
  static ReportedLoss loss;
  return loss;
}

// The server's text alone is English and does not say that the session is
// gone; once told, the user learns what to do instead of the same text again.
QString LostConnectionText(const ado::EConnectionLost& e) {
  ReportedLoss& last = LastReportedLoss();
  const std::vector<const ado::TADOConnection*> closed = ClosedConnections();
  const bool told = last.dataModule == DataM && !last.closed.empty() &&
                    std::all_of(last.closed.begin(), last.closed.end(), [&](const ado::TADOConnection* c) {
                      return std::find(closed.begin(), closed.end(), c) != closed.end();
                    });
  last = {DataM, closed};
  if (told)
    return QStringLiteral("Nie ma połączenia z serwerem bazy danych: zostało przerwane wcześniej.\n\n") +
           ReconnectAdvice();
  return QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane.\nKomunikat serwera: ") + e.Message() +
         QStringLiteral("\n\n") + ReconnectAdvice();
}

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Konwerter ZQ-Rovel"); }

void ShowCurrentException() {
  QString text;
  try {
    throw;
  } catch (const ado::EConnectionLost& e) {
    text = LostConnectionText(e);
  } catch (const Exception& e) {
    text = e.Message();
  } catch (const std::exception& e) {
    text = QString::fromUtf8(e.what());
  } catch (...) {
    text = QStringLiteral("Nieznany błąd");
  }
  try {
    MessageBox(text, ApplicationTitle(), mb::OK | mb::ICONSTOP);
  } catch (...) {
  }
}
