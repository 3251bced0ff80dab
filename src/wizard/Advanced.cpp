#include "Advanced.h"

#include "ui_Advanced.h"

TFAdvanced* FAdvanced = nullptr;

TFAdvanced::TFAdvanced(QWidget* parent) : QDialog(parent), ui(new Ui::TFAdvanced) {
  ui->setupUi(this);
  FAdvanced = this;
}

TFAdvanced::~TFAdvanced() {
  if (FAdvanced == this) FAdvanced = nullptr;
  delete ui;
}
