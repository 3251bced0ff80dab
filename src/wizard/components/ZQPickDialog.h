#pragma once
// What the contractor and company questions share: a grid of the ledger's
// rows with an incremental search, two flat buttons that sort and search by
// the searched name and tax number, and three answers (link to the current
// row, add a new one, always add new ones), each with a Ctrl shortcut. There
// is neither a cancel button nor a close box, so Esc and a close request of
// the window system do nothing.
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

#include "components/ZQControls.h"
#include "components/ZQDBGrid.h"
#include "components/ZQDataSet.h"

class TZQShortcutLabel;

class TZQPickDialog : public QDialog {
  Q_OBJECT
public:
  bool AlwaysAddNew = false;
  TZQADODataSet ZQADODataSet;

  void FormShow();
  void DBGridHaveRows();
  void DBGridDontHaveRows();
  void DBGridDblClick();
  void BAddClick();
  void BAddAllClick();
  void ELocateChange(const QString& text);
  void ELocateExit();
  virtual void BLinkClick() = 0;
  virtual void BNazwaClick() = 0;
  virtual void BNipClick() = 0;

protected:
  enum class Placement { OverMainForm, OnScreen };
  TZQPickDialog(QWidget* parent, Placement placement);

  struct Controls {
    TZQDBGrid* grid;
    TZQEdit* locate;
    QPushButton *add, *addAll, *link;
    QToolButton *name, *nip;
    TZQShortcutLabel *addLabel, *addAllLabel, *linkLabel;
  };
  // Called by the form once its controls exist: binds the shortcut labels,
  // the grid's dataset and every handler.
  void SetUpPicker(const Controls& controls);

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

private:
  Placement placement_;
  Controls c_{};
};
