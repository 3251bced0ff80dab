#pragma once
// The conversion's advanced options: which source tables to skip, whether to
// go on after errors without asking, whether to add missing records. The
// flags live here for the program's life and are never stored.
#include <QDialog>

#include "import/ImportHost.h"

namespace Ui {
class TFAdvanced;
}

class TFAdvanced : public QDialog, public TAdvancedFlags {
  Q_OBJECT
public:
  explicit TFAdvanced(QWidget* parent = nullptr);
  ~TFAdvanced() override;

public slots:
  // Escape and the close box act as "&Anuluj": the flags stay as they were.
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void BOkClick();
  Ui::TFAdvanced* ui;
};

extern TFAdvanced* FAdvanced;
