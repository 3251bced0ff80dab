#pragma once
// The question the file loop asks after a file or a record has failed: go on,
// stop, or go on and stop asking.
#include <QDialog>

namespace Ui {
class TFMessage;
}

class TFMessage : public QDialog {
  Q_OBJECT
public:
  explicit TFMessage(QWidget* parent = nullptr);
  ~TFMessage() override;

  // Shows the message with the last error detail (then cleared) and returns
  // 6 "&Tak", 7 "&Nie", 10 "Tak na &wszystkie" or 2 when closed.
  int Ask(const QString& message);

public slots:
  // The close box ends the question with 2.
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  Ui::TFMessage* ui;
};

extern TFMessage* FMessage;
