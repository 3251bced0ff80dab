#pragma once
// The conversion's advanced options: which source tables to skip, whether to
// go on after errors without asking, whether to add missing records.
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

private:
  Ui::TFAdvanced* ui;
};

extern TFAdvanced* FAdvanced;
