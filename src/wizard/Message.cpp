#include "Message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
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
  ShowMessage(message);
  CentreDialog(this, parentWidget() ? parentWidget() : QApplication::activeWindow());
  ui->Button2->setFocus();
  return exec();
}

void TFMessage::ShowMessage(const QString& message) {
  // The label has room for two lines between the icon and the detail: a
  // longer message loses its middle, so that the start of the message and the
  // end of the file's name stay readable; the whole text is the label's hint.
  QLabel* label = ui->Label;
  const int width = label->width();
  QString shown = message;
  label->setText(shown);
  for (int room = 2 * width; room > width / 2 && label->heightForWidth(width) > label->height(); room -= width / 8) {
    shown = label->fontMetrics().elidedText(message, Qt::ElideMiddle, room);
    label->setText(shown);
  }
  label->setToolTip(shown == message ? QString() : message);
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
