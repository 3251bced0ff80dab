#include "Login.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "Guard.h"
#include "Placement.h"
#include "ui_Login.h"

TFLogin* FLogin = nullptr;

TFLogin::TFLogin(QWidget* parent) : QDialog(parent), ui(new Ui::TFLogin) {
  ui->setupUi(this);
  ui->EPass->SetPasswordChar('*');
  ui->EPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  // Neither button is the default one: Enter in a field must not log in.
  for (QPushButton* b : {ui->BOk, ui->BCancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(ui->BOk, &QPushButton::clicked, this, [this] { Guarded([&] { done(1); }); });
  connect(ui->BCancel, &QPushButton::clicked, this, [this] { Guarded([&] { done(2); }); });
  FLogin = this;
}

TFLogin::~TFLogin() {
  if (FLogin == this) FLogin = nullptr;
  delete ui;
}

bool TFLogin::Execute(QString& server, QString& user, QString& password) {
  ui->EServer->SetText(server);
  ui->EUser->SetText(user);
  // A long server name shows from its beginning, as typed.
  ui->EServer->setCursorPosition(0);
  CentreDialog(this, parentWidget() ? parentWidget() : QApplication::activeWindow());
  ui->EUser->setFocus();
  if (exec() != 1) return false;
  server = ui->EServer->Text();
  user = ui->EUser->Text();
  password = ui->EPass->Text();
  return true;
}

void TFLogin::keyPressEvent(QKeyEvent* event) {
  if (PressFocusedButton(this, event)) return;
  QDialog::keyPressEvent(event);
}

void TFLogin::reject() {
  Guarded([&] { done(2); });
}
