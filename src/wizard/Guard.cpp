#include "Guard.h"

#include "platform/Errors.h"
#include "platform/MessageBox.h"

QString ApplicationTitle() { return QStringLiteral("Konwerter ZQ-Rovel"); }

void ShowCurrentException() {
  QString text;
  try {
    throw;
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
