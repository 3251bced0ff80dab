#pragma once
// The question the contractor resolver asks when no lookup finds an entry's
// contractor: link the entry to one of the company's contractors, add it as a
// new one, or add every such contractor of the run as a new one.
#include <QDialog>

#include "components/ZQDataSet.h"
#include "ui_Kontrahentb.h"

class TFKontrahentB : public QDialog, public Ui::TFKontrahentB {
  Q_OBJECT
public:
  explicit TFKontrahentB(QWidget* parent = nullptr);
  ~TFKontrahentB() override;

  // The linked contractor's id_kontrahenta, or -1 to add the contractor as a
  // new one (at once, without a window, while AlwaysAddNew is set).
  int Ask(int companyId, const QString& name, const QString& address, const QString& nip);

  bool AlwaysAddNew = false;
  int SelectedContractorId = 0;
  TZQADODataSet ZQADODataSet;

  void FormShow();
  void DBGridHaveRows();
  void DBGridDontHaveRows();
  void BLinkClick();
  void DBGridDblClick();
  void BAddClick();
  void BAddAllClick();
  void BNazwaClick();
  void BNipClick();
  void ELocateChange(const QString& text);
  void ELocateExit();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The dialog has neither a cancel button nor a close box: Esc does nothing.
  void reject() override {}

private:
  QString searchedName_, searchedNip_;
};

extern TFKontrahentB* FKontrahentB;
