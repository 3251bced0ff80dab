#include "Login.h"

#include "ui_Login.h"

TFLogin* FLogin = nullptr;

TFLogin::TFLogin(QWidget* parent) : QDialog(parent), ui(new Ui::TFLogin) {
  ui->setupUi(this);
  FLogin = this;
}

TFLogin::~TFLogin() {
  if (FLogin == this) FLogin = nullptr;
  delete ui;
}

bool TFLogin::Execute(QString& server, QString& user, QString& password) {
  (void)server;
  (void)user;
  (void)password;
  return false;
}
