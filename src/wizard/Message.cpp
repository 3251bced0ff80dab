#include "Message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

#include "Guard.h"
#include "Placement.h"
#include "core/Host.h"
#include "ui_Message.h"

TFMessage* FMessage = nullptr;

TFMessage::TFMessage(QWidget* parent) : QDialog(parent), ui(new Ui::TFMessage) {
  ui->setupUi(this);
  ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  ui->Button2->setDefault(true);
  connect(ui->Button2, &QPushButton::clicked, this, [this] { Guarded([&] { done(7); }); });
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Guarded([&] { done(6); }); });
  connect(ui->Button3, &QPushButton::clicked, this, [this] { Guarded([&] { done(10); }); });
  FMessage = this;
}

TFMessage::~TFMessage() {
  if (FMessage == this) FMessage = nullptr;
  delete ui;
}

int TFMessage::Ask(const QString& message) {
  TCoreHost* host = CoreHost();
  const QString detail = host ? host->LastErrorDetail() : QString();
  ui->Memo->setVisible(!detail.isEmpty());
  ui->Memo->setPlainText(detail);
  if (host) host->SetLastErrorDetail(QString());
  ui->Button2->setFocus();
  ui->Label->setText(message);
  CentreDialog(this, parentWidget() ? parentWidget() : QApplication::activeWindow());
  ui->Button2->setFocus();
  return exec();
}

void TFMessage::reject() {
  Guarded([&] { done(2); });
}

void TFMessage::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    // No button cancels this question: Escape is swallowed, not turned into a close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      event->accept();
      return;
    }
    QDialog::keyPressEvent(event);
  });
}
