#pragma once
// The company twin of the contractor question: the database's companies of
// the ledger product, so that a company met in a source file can be converted
// into one of them or added as a new one.
#include <QDialog>

#include "components/ZQDataSet.h"
#include "ui_Firmab.h"

class TFFirmaB : public QDialog, public Ui::TFFirmaB {
  Q_OBJECT
public:
  explicit TFFirmaB(QWidget* parent = nullptr);
  ~TFFirmaB() override;

  bool AlwaysAddNew = false;
  int SelectedCompanyId = 0;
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
  void DBGridDrawCell(int column, bool& checked, QString& text);

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Neither a cancel button nor a close box: Esc does nothing.
  void reject() override {}
};

extern TFFirmaB* FFirmaB;
