#pragma once
// The main window: a maximised frame whose client area is a stretched
// background picture. On its first activation it shows the wizard modally and
// closes itself when the wizard returns, so one start of the program is one
// run of the wizard.
#include <QMainWindow>

#include "ui_Master.h"

// 1 until the wizard has been shown.
extern int FirstActivation;

class TFMaster : public QMainWindow, public Ui_TFMaster {
  Q_OBJECT
public:
  explicit TFMaster(QWidget* parent = nullptr);
  ~TFMaster() override;

  void FormActivate();

protected:
  bool event(QEvent* event) override;

private:
  bool activating_ = false;
};

extern TFMaster* FMaster;
