// The wizard's report pane, progress bars and VAT-rate order: the part of the
// import host that the file loop and the entry imports reach, and the rate
// settings kept in rovel.ini.
#include <QAbstractSlider>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <algorithm>

#include "Guard.h"
#include "Main.h"
#include "platform/Application.h"
#include "platform/IniFile.h"

namespace {

// Serves both as the default order and, being sorted, as the form IsRateOrder compares with.
const QString kStandardOrder = QStringLiteral("ABCDEFGH");

QString RateLabel(QChar letter) {
  static const char* const labels[] = {"22 %", "7 %", "3 %", "0 %", "12%", "5 %", "23%", "8 %"};
  const int i = letter.unicode() - 'A';
  return i >= 0 && i < 8 ? QString::fromLatin1(labels[i]) : QString();
}

// Eight rate columns on eight different slots: anything else would put two
// columns' amounts on one slot or none, so it is not used.
bool IsRateOrder(const QString& order) {
  // "BACDEFGH" sorts to the standard order and passes; "AACDEFGH" repeats A, lacks B and fails.
  if (order.size() != 8) return false;
  QString sorted = order;
  std::sort(sorted.begin(), sorted.end());
  return sorted == kStandardOrder;
}


// QProgressBar ignores a value outside its range, so without the clamp an overshoot would leave
// the bar where it was instead of full.
void SetBar(QProgressBar* bar, qint64 value) {
  bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

}  // namespace

void TFMain::AddReportLine(const QString& text) {
  QTextCursor cursor(Report->document());
  cursor.movePosition(QTextCursor::End);
  // The first line goes into the block that an empty document already has; a new block there would
  // leave a blank line on top. The flag is kept apart from the text because a line may itself be
  // empty.
  if (FReportHasLine) cursor.insertBlock();
  cursor.insertText(text);
  FReportHasLine = true;
  Report->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ::ProcessMessages();
}

// On an empty report this starts the first line. Unlike AddReportLine it neither scrolls nor
// processes messages.
void TFMain::AppendToLastReportLine(const QString& text) {
  QTextCursor cursor(Report->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  FReportHasLine = true;
}

void TFMain::ClearReport() {
  Report->clear();
  FReportHasLine = false;
}

QStringList TFMain::ReportLines() const {
  // Splitting an empty text gives a list with one empty string, so an empty report is answered
  // before that.
  if (!FReportHasLine) return {};
  return Report->toPlainText().split(QLatin1Char('\n'));
}

void TFMain::StepRecordProgress(int bytes) {
  // A reset bar reports its minimum less one, so the sum starts from the minimum at least: with
  // minimum 0 and value -1, a step of 500 gives 500, not 499. Adding in 64 bits keeps the sum from
  // overflowing before SetBar clamps it.
  SetBar(RVDProgress, qint64(std::max(RVDProgress->value(), RVDProgress->minimum())) + bytes);
}

void TFMain::SetStatusText(const QString& text) { LStatus->setText(text); }

void TFMain::RecordProgressEnded(bool committed) {
  SetBar(RVDProgress, committed ? RVDProgress->maximum() : 0);
}

// The item holds its letter's number from 1 and the slot counts from 0: "C" in row 0 is stored as
// 3 and gives slot 2. A row without an item keeps its own index, as in the standard order.
int TFMain::RateSlotOfRow(int row) {
  const QTableWidgetItem* item = StawkiGrid->item(row, 0);
  return item ? item->data(Qt::UserRole).toInt() - 1 : row;
}

QString TFMain::RateOrder() const {
  QString order;
  for (int r = 0; r < 8; ++r) {
    const QTableWidgetItem* item = StawkiGrid->item(r, 0);
    // Reverses the storing in LoadRateSettings: 'A' is 65, so 1 becomes "A" and 8 becomes "H".
    order += QChar(64 + (item ? item->data(Qt::UserRole).toInt() : r + 1));
  }
  return order;
}

void TFMain::LoadRateSettings(bool reset) {
  const QString file = QStringLiteral("rovel.ini");
  QString order = ReadDataIniString(file, QStringLiteral("Konwerter"), QStringLiteral("SekwencjaVAT"), kStandardOrder);
  // From here on the order is a permutation of A to H, so each letter below has a label and a
  // number from 1 to 8. A reset changes the grid only; the ini file keeps its order until
  // SaveRateSettings runs.
  if (reset || !IsRateOrder(order)) order = kStandardOrder;

  StawkiGrid->setRowCount(8);
  for (int r = 0; r < 8; ++r) {
    auto* item = new QTableWidgetItem(RateLabel(order[r]));
    item->setData(Qt::UserRole, order[r].unicode() - 64);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The table takes ownership of the item and deletes the one it replaces, so repeated loading
    // leaks nothing.
    StawkiGrid->setItem(r, 0, item);
  }

  const int index = ReadDataIniInteger(file, QStringLiteral("Konwerter"), QStringLiteral("RyczaltIndex"), 0);
  // An index outside 0 to 4 clears the selection.
  CStawkaRyczaltowa->setCurrentIndex(index >= 0 && index <= 4 ? index : -1);
}

void TFMain::SaveRateSettings() {
  const QString name = DataFileName(QStringLiteral("rovel.ini"));
  // The name is empty when there is no data directory, and then nothing is saved.
  if (name.isEmpty()) return;
  TIniFile ini(name);
  ini.WriteString(QStringLiteral("Konwerter"), QStringLiteral("SekwencjaVAT"), RateOrder());
  ini.WriteInteger(QStringLiteral("Konwerter"), QStringLiteral("RyczaltIndex"), CStawkaRyczaltowa->currentIndex());
}

void TFMain::Button1Click() {
  Guarded([&] { LoadRateSettings(true); });
}

// The header's drag moves a visual section only; the rows themselves are
// moved here and the header is put back in order, so that the row index is
// always the record's rate column.
void TFMain::RateRowMoved(int logical, int oldVisual, int newVisual) {
  Guarded([&] {
    (void)logical;
    QHeaderView* header = StawkiGrid->verticalHeader();
    {
      // moveSection emits sectionMoved, which is connected to this method; unblocked, putting the
      // header back would call it again.
      const QSignalBlocker block(header);
      header->moveSection(newVisual, oldVisual);
    }
    // takeItem hands the item over, so the shifts below overwrite only emptied cells and delete
    // nothing. Moving row 1 to row 3 in A B C D lifts B, pulls C and D up one row and puts B in
    // row 3: A C D B.
    QTableWidgetItem* moved = StawkiGrid->takeItem(oldVisual, 0);
    if (oldVisual < newVisual) {
      for (int r = oldVisual; r < newVisual; ++r) StawkiGrid->setItem(r, 0, StawkiGrid->takeItem(r + 1, 0));
    } else {
      for (int r = oldVisual; r > newVisual; --r) StawkiGrid->setItem(r, 0, StawkiGrid->takeItem(r - 1, 0));
    }
    StawkiGrid->setItem(newVisual, 0, moved);
    StawkiGrid->selectRow(newVisual);
  });
}

void TFMain::SetupRateGrid() {
  StawkiGrid->setColumnCount(1);
  StawkiGrid->setHorizontalHeaderLabels({QStringLiteral("Kolejność stawek")});
  QHeaderView* top = StawkiGrid->horizontalHeader();
  top->setSectionResizeMode(QHeaderView::Fixed);
  top->setHighlightSections(false);
  top->setFixedHeight(18);
  StawkiGrid->setColumnWidth(0, 225);
  QHeaderView* side = StawkiGrid->verticalHeader();
  side->setSectionResizeMode(QHeaderView::Fixed);
  side->setDefaultSectionSize(18);
  side->setMinimumSectionSize(18);
  side->setFixedWidth(10);
  side->setSectionsMovable(true);
  side->setHighlightSections(false);
  StawkiGrid->setRowCount(8);
  // Empty header items replace the row numbers that the table would otherwise show.
  for (int r = 0; r < 8; ++r) StawkiGrid->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
  const int frame = 2 * StawkiGrid->frameWidth();
  // Leaves room for exactly the header and eight rows: 18 + 8 * 18 = 162 high and 10 + 225 = 235
  // wide, plus the frame on both sides.
  StawkiGrid->setFixedSize(10 + 225 + frame, 18 + 8 * 18 + frame);
  connect(side, &QHeaderView::sectionMoved, this, &TFMain::RateRowMoved);
  connect(Button1, &QPushButton::clicked, this, &TFMain::Button1Click);
}
