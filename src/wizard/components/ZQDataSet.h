#pragma once
// The dataset behind every grid of the wizard: a select built from a base
// query, a join, a main filter that is always applied and an order, fetched
// whole, so that sorting and searching work on the fetched rows and nothing a
// person types ever becomes part of a statement.
#include <QString>

#include "platform/ado/Ado.h"

// The fields of the dataset's current row: field i is column i of SqlSource,
// also reachable by its name.
class TZQFields {
public:
  explicit TZQFields(const ado::TADODataSet& dataSet) : dataSet_(dataSet) {}
  int Count() const { return dataSet_.FieldCount(); }
  ado::TField operator[](int index) const { return dataSet_.Fields(index); }
  ado::TField operator[](const QString& name) const { return dataSet_.FieldByName(name); }

private:
  const ado::TADODataSet& dataSet_;
};

class TZQADODataSet : public ado::TADODataSet {
public:
  QString SqlSource;      // the select up to its from clause
  QString SqlMainJoin;    // a join clause after it
  QString SqlMainFilter;  // a condition always applied
  QString SqlOrder;       // the initial order column
  QString SqlMainID;      // the key column, possibly with a table alias
  bool Direction = true;  // true: ascending

  // The forms are created before the data module, so the connection is
  // taken when the dataset opens: the data module's BrowseConnection, unless
  // this is switched off and Connection is set by hand.
  bool OnBrowseConnection = true;

  void SetSqlMainFilter(const QString& filter) { SqlMainFilter = filter; }
  // The statement that opening runs.
  QString SqlText() const;
  // Closes, builds the statement and fetches every row; stands on the first.
  void Reopen();

  // The fetched rows (null before the first opening).
  const ado::TRecordset* Rows() const { return rows_.get(); }
  int RowCount() const;
  // Stands on the fetched row with that index (past the end: no current row).
  void MoveTo(int row);
  // The index of the column that SqlMainID names without its alias, or -1.
  int KeyColumn() const;

  TZQFields GetFields() const { return TZQFields(*this); }

private:
  ado::TRecordsetPtr rows_;
};
