#include "components/ZQDBGrid.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>

#include "Guard.h"
#include "platform/Errors.h"

namespace {
bool IsNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}
}  // namespace

class TZQGridModel : public QAbstractTableModel {
public:
  explicit TZQGridModel(TZQDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

  const ado::TRecordset* Rows() const { return grid_->dataSet_ ? grid_->dataSet_->Rows() : nullptr; }
  // Gives the fetched row shown at a view row, or -1 outside the list. With order_ = {2, 0, 1},
  // view row 0 shows fetched row 2, and ViewRow(2) gives 0.
  int SourceRow(int viewRow) const {
    return viewRow >= 0 && viewRow < static_cast<int>(order_.size()) ? order_[static_cast<size_t>(viewRow)] : -1;
  }
  int ViewRow(int sourceRow) const {
    auto it = std::find(order_.begin(), order_.end(), sourceRow);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
  }
  // A row or field outside the recordset gives an invalid value, so a column whose FieldIndex
  // exceeds the select's columns does not read past the end.
  QVariant Value(int viewRow, int field) const {
    const ado::TRecordset* rs = Rows();
    const int src = SourceRow(viewRow);
    if (!rs || src < 0 || field < 0 || field >= rs->Columns.size()) return {};
    return rs->Rows[static_cast<size_t>(src)][static_cast<size_t>(field)];
  }
  QString Text(int viewRow, int field) const {
    return ado::TField(QString(), Value(viewRow, field)).AsString();
  }

  // The cell as drawn: the draw hook may change its check state and text.
  void Cell(int row, int column, bool& checked, QString& text) const {
    checked = false;
    if (column < 0 || column >= grid_->ColumnCount()) return;
    text = Text(row, grid_->columns_[static_cast<size_t>(column)].FieldIndex);
    if (!grid_->OnDrawCell) return;
    // The hook works on copies, which are taken over only when it returns; one that throws halfway
    // leaves neither a changed text nor a tick.
    QString drawn = text;
    bool tick = false;
    try {
      grid_->OnDrawCell(column, tick, drawn);
      text = drawn;
      checked = tick;
    } catch (...) {
      // Painting must go on; the cell keeps its field's text.
    }
  }

  // Must follow an opening of the dataset, since order_ holds indexes into the old rows. The list
  // starts in fetched order, which the stable sort then keeps among equal values.
  void Reset() {
    beginResetModel();
    order_.clear();
    if (const ado::TRecordset* rs = Rows())
      for (size_t i = 0; i < rs->Rows.size(); ++i) order_.push_back(static_cast<int>(i));
    SortBy(grid_->sortColumn_);
    endResetModel();
  }

  // Sorts the list as it stands, so rows equal in the new column keep the order of the previous
  // sort. Persistent indexes are not remapped; MakeSorting puts the current row back itself.
  void Resort() {
    emit layoutAboutToBeChanged();
    SortBy(grid_->sortColumn_);
    emit layoutChanged();
  }

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->ColumnCount(); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TZQColumn& column = grid_->columns_[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole) {
      bool checked;
      QString text;
      Cell(index.row(), index.column(), checked, text);
      return text;
    }
    if (role == Qt::CheckStateRole && column.CheckBox) {
      bool checked;
      QString text;
      Cell(index.row(), index.column(), checked, text);
      return checked ? Qt::Checked : Qt::Unchecked;
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < grid_->ColumnCount())
      return grid_->columns_[static_cast<size_t>(section)].Title;
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  // The view must be told of the new range before the vector grows, since ColumnCount reads its
  // size. Going from 2 columns to 5 announces columns 2 to 4.
  void AddColumns(int count) {
    beginInsertColumns(QModelIndex(), grid_->ColumnCount(), count - 1);
    grid_->columns_.resize(static_cast<size_t>(count));
    endInsertColumns();
  }

  void ColumnsChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, grid_->ColumnCount() - 1)); }

private:
  void SortBy(int column) {
    const ado::TRecordset* rs = Rows();
    if (!rs || column < 0 || column >= grid_->ColumnCount()) return;
    const int field = grid_->columns_[static_cast<size_t>(column)].SortField();
    if (field < 0 || field >= rs->Columns.size()) return;
    const bool ascending = !grid_->dataSet_ || grid_->dataSet_->Direction;
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare by value, so "FV 2" comes before "FV 10".
    collator.setNumericMode(true);
    // One key per fetched row, at the same index, so a text is collated once and not again in
    // every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rs->Rows.size());
    for (const auto& row : rs->Rows) keys.push_back(collator.sortKey(ado::TField(QString(), row[static_cast<size_t>(field)]).AsString()));
    auto less = [&](int a, int b) {
      const QVariant& va = rs->Rows[static_cast<size_t>(a)][static_cast<size_t>(field)];
      const QVariant& vb = rs->Rows[static_cast<size_t>(b)][static_cast<size_t>(field)];
      int c;
      // Two non-null numbers compare by value; otherwise the collated texts decide.
      if (IsNumber(va) && IsNumber(vb) && !va.isNull() && !vb.isNull()) {
        const double da = va.toDouble(), db = vb.toDouble();
        c = da < db ? -1 : (da > db ? 1 : 0);
      } else {
        c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
      }
      // Equal values give false in both directions, as stable_sort requires; negating c < 0 for
      // descending order would break that.
      return ascending ? c < 0 : c > 0;
    };
    std::stable_sort(order_.begin(), order_.end(), less);
  }

  TZQDBGrid* grid_;
  std::vector<int> order_;  // view row -> fetched row
};

TZQDBGrid::TZQDBGrid(QWidget* parent) : QTableView(parent), model_(new TZQGridModel(this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setAlternatingRowColors(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(RowHeight);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    Guarded([&] {
      if (section >= 0 && section < ColumnCount() && columns_[static_cast<size_t>(section)].Sortable)
        MakeSorting(section);
      // The title has already moved the mark to the clicked column; it
      // belongs on the column the rows are sorted by.
      ShowSortMark();
    });
  });
}

TZQDBGrid::~TZQDBGrid() = default;

// Asking for column 4 of a grid with 2 creates columns 2 to 4 with default settings. Growth may
// move the vector, so a reference got earlier must not be used after a call that adds columns.
TZQColumn& TZQDBGrid::Column(int i) {
  if (i < 0) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(i));
  if (i >= ColumnCount()) {
    model_->AddColumns(i + 1);
  }
  return columns_[static_cast<size_t>(i)];
}

void TZQDBGrid::ApplyColumns() {
  model_->ColumnsChanged();
  for (int i = 0; i < ColumnCount(); ++i) {
    const int width = columns_[static_cast<size_t>(i)].Width;
    setColumnWidth(i, width > 0 ? width : DefaultWidth(i));
  }
  ShowSortMark();
}

void TZQDBGrid::ShowSortMark() {
  horizontalHeader()->setSortIndicatorShown(sortColumn_ >= 0);
  if (sortColumn_ >= 0)
    horizontalHeader()->setSortIndicator(sortColumn_, !dataSet_ || dataSet_->Direction ? Qt::AscendingOrder
                                                                                        : Qt::DescendingOrder);
}

int TZQDBGrid::DefaultWidth(int column) const {
  // Wide enough for the title and for the texts of the first rows, within
  // bounds, so that a column without a width of its own needs no scrolling
  // to be read.
  const QFontMetrics header = horizontalHeader()->fontMetrics();
  const QFontMetrics cells = fontMetrics();
  int width = header.horizontalAdvance(columns_[static_cast<size_t>(column)].Title) + 28;
  const int rows = std::min(RowCount(), 200);
  for (int r = 0; r < rows; ++r) width = std::max(width, cells.horizontalAdvance(CellText(r, column)) + 12);
  // A title 30 pixels wide asks for 58; a text of 300 asks for 312, which is cut to 250.
  return std::clamp(width, MinimumColumnWidth, MaximumDefaultColumnWidth);
}

void TZQDBGrid::Init() { OpenAndSignal(nullptr); }

void TZQDBGrid::Init(const QString& id) { OpenAndSignal(&id); }

// Common body of both Init methods; a null id means the first row. An exception from the opening
// reaches the caller, after the grid has been emptied and DontHaveRows emitted.
void TZQDBGrid::OpenAndSignal(const QString* id) {
  if (!dataSet_) throw Exception(QStringLiteral("Siatka nie ma zbioru danych"));
  try {
    dataSet_->Reopen();
  } catch (...) {
    // Reopen has already dropped the old rows, so the list that points into them goes too.
    model_->Reset();
    emit DontHaveRows();
    throw;
  }
  // A sort column chosen earlier survives a new opening. Otherwise the first column whose sort
  // field is named by SqlOrder becomes it; without a match the rows stay in the statement's order.
  if (sortColumn_ < 0) {
    const ado::TRecordset* rs = dataSet_->Rows();
    const QString order = dataSet_->SqlOrder.trimmed();
    for (int i = 0; rs && i < ColumnCount() && sortColumn_ < 0; ++i) {
      const int field = columns_[static_cast<size_t>(i)].SortField();
      if (field >= 0 && field < rs->Columns.size() && rs->Columns[field].compare(order, Qt::CaseInsensitive) == 0)
        sortColumn_ = i;
    }
  }
  model_->Reset();
  ApplyColumns();
  int row = 0;
  if (id) {
    int key = dataSet_->KeyColumn();
    if (key < 0) key = 0;
    for (int r = 0; r < RowCount(); ++r)
      if (model_->Text(r, key) == *id) {
        row = r;
        break;
      }
  }
  if (RowCount() > 0) {
    SetCurrentRow(row);
    emit HaveRows();
  } else {
    emit DontHaveRows();
  }
}

// The current row is remembered as a fetched row, because its view row changes with the sort:
// fetched row 7 may move from view row 0 to 12.
void TZQDBGrid::MakeSorting(int column) {
  if (column < 0 || column >= ColumnCount()) return;
  const int current = model_->SourceRow(CurrentRow());
  sortColumn_ = column;
  model_->Resort();
  ApplyColumns();
  // The sort column comes into view, since the search now works on it.
  if (current >= 0) SetCurrentRow(model_->ViewRow(current), column);
}

// Searches from the top each time, so a shortened text can move the row back up. It compares the
// raw field values, not the texts changed by OnDrawCell.
bool TZQDBGrid::Locate(const QString& text) {
  if (text.isEmpty() || ColumnCount() == 0) return false;
  const int column = sortColumn_ >= 0 ? sortColumn_ : 0;
  const int field = columns_[static_cast<size_t>(column)].SortField();
  for (int r = 0; r < RowCount(); ++r)
    if (model_->Text(r, field).startsWith(text, Qt::CaseInsensitive)) {
      SetCurrentRow(r);
      return true;
    }
  return false;
}

// With no current row the dataset is moved past its end, so it does not stay on a row the grid no
// longer shows as chosen.
void TZQDBGrid::SynchronizeDataSet() {
  if (!dataSet_) return;
  dataSet_->MoveTo(CurrentRow() < 0 ? dataSet_->RowCount() : model_->SourceRow(CurrentRow()));
}

int TZQDBGrid::RowCount() const { return model_->rowCount(QModelIndex()); }

int TZQDBGrid::CurrentRow() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() : -1;
}

// An invalid row or a grid without columns changes nothing. Column -1 keeps the current column, or
// 0 when there is none; a column too far right becomes the last.
void TZQDBGrid::SetCurrentRow(int row, int column) {
  if (row < 0 || row >= RowCount() || ColumnCount() == 0) return;
  if (column < 0) column = std::max(0, currentIndex().column());
  const QModelIndex index = model_->index(row, std::min(column, ColumnCount() - 1));
  setCurrentIndex(index);
  selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

QString TZQDBGrid::CellText(int row, int column) const {
  bool checked;
  QString text;
  model_->Cell(row, column, checked, text);
  return text;
}

bool TZQDBGrid::CellChecked(int row, int column) const {
  bool checked;
  QString text;
  model_->Cell(row, column, checked, text);
  return checked;
}

void TZQDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  Guarded([&] {
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
  });
}

// Typing a character in the grid starts the search: it is put into the locator, which takes the
// focus and so receives the following keys itself. Ctrl, Alt and Meta combinations stay with the
// table.
void TZQDBGrid::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && locator_ && locator_->isEnabled() && locator_->isVisible()) {
      locator_->setFocus(Qt::OtherFocusReason);
      locator_->insert(text);
      event->accept();
      return;
    }
    QTableView::keyPressEvent(event);
  });
}

void TZQDBGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  Guarded([&] { ApplyColumns(); });
}
