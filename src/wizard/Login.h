#pragma once
// The server login asked for when connecting with the system's own
// authentication has failed.
#include <QDialog>

namespace Ui {
class TFLogin;
}

class TFLogin : public QDialog {
  Q_OBJECT
public:
  explicit TFLogin(QWidget* parent = nullptr);
  ~TFLogin() override;

  // True when the user confirmed with "Ok"; the three texts are then the
  // fields' contents, otherwise they are left as they were. The password
  // field keeps what was typed last and is never filled by the caller.
  bool Execute(QString& server, QString& user, QString& password);

protected:
  void keyPressEvent(QKeyEvent* event) override;

public slots:
  // Escape and the close box act as "Anuluj".
  void reject() override;

private:
  Ui::TFLogin* ui;
};

extern TFLogin* FLogin;
