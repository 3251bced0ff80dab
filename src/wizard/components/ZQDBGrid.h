#pragma once
// A read-only grid over the fully fetched rows of one TZQADODataSet. Sorting
// and the incremental search work on those rows with Polish, case-insensitive
// collation; the statement is never rebuilt from what a person types.
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <vector>

#include "components/ZQDataSet.h"

struct TZQColumn {
  QString Title;
  int Width = 0;            // pixels; 0 is the grid's default
  int FieldIndex = 0;       // the source column shown
  int SortFieldIndex = -1;  // the source column sorted and searched by; -1 the shown one
  int CheckBox = 0;         // non-zero: the cell is drawn as a check box
  bool Sortable = true;     // a click on the title sorts by the column
  int SortField() const { return SortFieldIndex >= 0 ? SortFieldIndex : FieldIndex; }
};

class TZQGridModel;

class TZQDBGrid : public QTableView {
  Q_OBJECT
public:
  // A column without a width of its own fits its title and texts, within these.
  static constexpr int MinimumColumnWidth = 40;
  static constexpr int MaximumDefaultColumnWidth = 250;
  static constexpr int RowHeight = 18;

  explicit TZQDBGrid(QWidget* parent = nullptr);
  ~TZQDBGrid() override;

  // Column i's settings; asking for a column beyond the last adds columns.
  TZQColumn& Column(int i);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  void SetDataSet(TZQADODataSet* dataSet) { dataSet_ = dataSet; }
  TZQADODataSet* DataSet() const { return dataSet_; }
  TZQADODataSet* pGetDataSet() const { return dataSet_; }
  // The search edit: text typed while the grid has focus goes there.
  void SetLocator(QLineEdit* edit) { locator_ = edit; }
  QLineEdit* Locator() const { return locator_; }

  // Opens the dataset afresh and stands on the first row; with an id, on the
  // row whose key (SqlMainID, else the first column) has that text, or on the
  // first row when none has. Signals HaveRows or DontHaveRows before it returns.
  void Init();
  void Init(const QString& id);
  // Orders the rows by column i (its sort field), keeping the current row.
  void MakeSorting(int column);
  int SortColumn() const { return sortColumn_; }
  // Moves to the first row whose value in the sort column begins with text
  // (letter case ignored); true when one does. An empty text moves nothing.
  bool Locate(const QString& text);
  // Stands the dataset on the grid's current row.
  void SynchronizeDataSet();

  int RowCount() const;
  int CurrentRow() const;  // -1 when there is none
  // Makes the row current, in the given column (-1: the current one).
  void SetCurrentRow(int row, int column = -1);
  // A cell's text and check state as the grid draws them.
  QString CellText(int row, int column) const;
  bool CellChecked(int row, int column) const;

  // Called before a cell is drawn with its column, check state and text,
  // which the form may change.
  std::function<void(int column, bool& checked, QString& text)> OnDrawCell;

signals:
  void HaveRows();
  void DontHaveRows();
  void DblClick();

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  friend class TZQGridModel;
  void ApplyColumns();
  void ShowSortMark();
  int DefaultWidth(int column) const;
  void OpenAndSignal(const QString* id);

  std::vector<TZQColumn> columns_;
  TZQADODataSet* dataSet_ = nullptr;
  QPointer<QLineEdit> locator_;
  TZQGridModel* model_;
  int sortColumn_ = -1;
};
