#pragma once
// The question the contractor resolver asks when no lookup finds an entry's
// contractor: link the entry to one of the company's contractors, add it as a
// new one, or add every such contractor of the run as a new one.
#include "components/ZQPickDialog.h"
#include "ui_Kontrahentb.h"

class TFKontrahentB : public TZQPickDialog, public Ui::TFKontrahentB {
  Q_OBJECT
public:
  explicit TFKontrahentB(QWidget* parent = nullptr);
  ~TFKontrahentB() override;

  // The linked contractor's id_kontrahenta, or -1 to add the contractor as a
  // new one (at once, without a window, while AlwaysAddNew is set).
  int Ask(int companyId, const QString& name, const QString& address, const QString& nip);

  int SelectedContractorId = 0;

  void BLinkClick() override;
  void BNazwaClick() override;
  void BNipClick() override;

private:
  QString searchedName_, searchedNip_;
};

extern TFKontrahentB* FKontrahentB;
