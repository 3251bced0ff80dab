#include "Message.h"

#include "core/Host.h"
#include "ui_Message.h"

TFMessage* FMessage = nullptr;

TFMessage::TFMessage(QWidget* parent) : QDialog(parent), ui(new Ui::TFMessage) {
  ui->setupUi(this);
  FMessage = this;
}

TFMessage::~TFMessage() {
  if (FMessage == this) FMessage = nullptr;
  delete ui;
}

int TFMessage::Ask(const QString& message) {
  (void)message;
  if (CoreHost()) CoreHost()->SetLastErrorDetail(QString());
  return 2;
}
