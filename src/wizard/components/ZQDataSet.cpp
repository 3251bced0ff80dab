/*
 * Builds a select from its parts, runs it and keeps the whole result in rows_, which the grid
 * reads directly while the base dataset walks the same rows. Reopen must come first, as MoveTo and
 * KeyColumn need rows to work on.
 */
#include "components/ZQDataSet.h"

#include "core/Data.h"

QString TZQADODataSet::SqlText() const {
  QString sql = SqlSource.trimmed();
  if (!SqlMainJoin.trimmed().isEmpty()) sql += QLatin1Char(' ') + SqlMainJoin.trimmed();
  if (!SqlMainFilter.trimmed().isEmpty()) sql += QStringLiteral(" where ") + SqlMainFilter.trimmed();
  if (!SqlOrder.trimmed().isEmpty()) {
    sql += QStringLiteral(" order by ") + SqlOrder.trimmed();
    if (!Direction) sql += QStringLiteral(" desc");
  }
  return sql;
}

void TZQADODataSet::Reopen() {
  Close();
  // Dropped first, so a failed opening leaves no old rows behind.
  rows_.reset();
  if (OnBrowseConnection) {
    if (!DataM) throw ado::EDatabaseError(QStringLiteral("Brak połączenia z bazą danych"));
    Connection = &DataM->BrowseConnection;
  }
  if (!Connection) throw ado::EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
  ado::TRecordsetPtr rs = Connection->Execute(SqlText());
  if (!rs) throw ado::EDatabaseError(QStringLiteral("CommandText does not return a result set"));
  rows_ = rs;
  SetRecordset(std::move(rs));
}

int TZQADODataSet::RowCount() const { return rows_ ? static_cast<int>(rows_->Rows.size()) : 0; }

// There is no direct jump: MoveTo(2) sets the recordset again and calls Next twice.
void TZQADODataSet::MoveTo(int row) {
  if (!rows_) return;
  SetRecordset(rows_);
  for (int i = 0; i < row && !Eof(); ++i) Next();
}

int TZQADODataSet::KeyColumn() const {
  if (!rows_) return -1;
  QString key = SqlMainID.trimmed();
  // "k.Id" becomes "Id"; without a dot lastIndexOf gives -1 and the whole name stays.
  key = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1);
  if (key.isEmpty()) return -1;
  for (int i = 0; i < rows_->Columns.size(); ++i)
    if (rows_->Columns[i].compare(key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}
