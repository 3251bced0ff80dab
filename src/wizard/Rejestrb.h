#pragma once
// The list of the company's VAT registers from which the wizard takes the one
// register that every entry of the file goes into.
#include <QDialog>

#include "components/ZQDataSet.h"
#include "ui_Rejestrb.h"

class TFRejestrB : public QDialog, public Ui::TFRejestrB {
  Q_OBJECT
public:
  explicit TFRejestrB(QWidget* parent = nullptr);
  ~TFRejestrB() override;

  // Lists the company's registers and stands on currentId (0: none chosen
  // yet, the first row). Does not show the dialog; exec() then returns 1
  // when a register was picked and the selection fields hold it.
  void Setup(int companyId, int currentId);

  // The last pick; a cancelled dialog leaves it.
  int SelectedId = 0;
  QString SelectedName;
  int SelectedVatVariant = 0;
  int SelectedDocumentKind = 0;
  TZQADODataSet BrowseDataSet;

  void DBGridHaveRows();
  void DBGridDontHaveRows();
  void BSelectClick();
  void DBGridDblClick();
  void BCloseClick();

protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;
};

extern TFRejestrB* FRejestrB;
