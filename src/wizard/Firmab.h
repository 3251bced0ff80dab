#pragma once
// The company twin of the contractor question: the database's companies of
// the ledger product, so that a company met in a source file can be converted
// into one of them or added as a new one.
#include "components/ZQPickDialog.h"
#include "ui_Firmab.h"

class TFFirmaB : public TZQPickDialog, public Ui::TFFirmaB {
  Q_OBJECT
public:
  explicit TFFirmaB(QWidget* parent = nullptr);
  ~TFFirmaB() override;

  int SelectedCompanyId = 0;

  void BLinkClick() override;
  void BNazwaClick() override;
  void BNipClick() override;
  void DBGridDrawCell(int column, bool& checked, QString& text);
};

extern TFFirmaB* FFirmaB;
