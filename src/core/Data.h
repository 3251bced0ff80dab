#pragma once
// The data module: the one object that owns the connections, commands and
// auxiliary datasets, builds the connection strings and connects, and the
// query helpers and key operations through which the program runs its SQL.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/ado/Ado.h"

class TDataM {
public:
  TDataM();
  ~TDataM();
  TDataM(const TDataM&) = delete;
  TDataM& operator=(const TDataM&) = delete;

  // Components, in declaration order; every command time-out is 6 seconds.
  ado::TADOConnection ADOConnection;        // carries the one import transaction
  ado::TADOCommand EditCommand;             // on ADOConnection
  ado::TADOConnection MaxValuesConnection;  // key counters only
  ado::TADOCommand InsertLockCommand;       // on MaxValuesConnection; never run
  ado::TADODataSet ActiveRecord;            // largest-key result of InsertRecord
  ado::TADODataSet InsertDS;                // on ADOConnection; never run
  ado::TADOConnection BrowseConnection;     // grids and the session list
  ado::TADOConnection NetAdminConnection;   // never connected
  ado::TADOConnection IntegratedConnection; // work outside the import transaction
  ado::TADOCommand IntegratedCommand;       // on IntegratedConnection
  ado::TADODataSet IntegratedInsertDS;      // on IntegratedConnection

  QString CurrencySymbol;
  QString CountrySymbol;
  int ConnectKind = 0;
  QString ConnectionStringParam;
  bool UseGivenConnectionString = false;

  QString BuildConnectionString(const QString& user, const QString& password, const QString& server,
                                const QString& database);
  bool Connect(const QString& server, const QString& database);

  // Key allocation (counter 8 entries, 10 classifications, 11 groups).
  // GetNextID answers 0 when the counter cannot be read; NextIDFailed tells
  // that apart from a counter standing at 0 (set by every call).
  int GetNextID(int counter);
  bool NextIDFailed = false;
  int InsertRecord(int registryId, QString columns, QString values);
  int ExecInsertDataSet(ado::TADODataSet& dataSet, const QString& description);

private:
  std::unique_ptr<ado::TADODataSet> counterDataSet_;
  int unnamed_ = -1;
};

extern TDataM* DataM;

// Directory of the program's executable, without a trailing separator.
QString GetAppDir();
// The directory part of an executable's full name: everything before the last
// separator, or the empty text when there is none.
QString AppDirOf(const QString& exeName);

// ---------------------------------------------------------------------------
// Query helpers. A format has one letter per column of the result, in column
// order (either case): A or S text (trimmed of blanks and control
// characters), B bool, C or T a control's text (trimmed), D date-time,
// F double, I int; any other letter skips its column and takes no output.
// Each storing letter takes the next output, which must be of its kind.

// A control whose text a C or T letter sets.
class TTextControl {
public:
  virtual ~TTextControl() = default;
  virtual void SetText(const QString& text) = 0;
};

using QueryOut = std::variant<QString*, bool*, TTextControl*, QDateTime*, double*, int*>;
using QueryOuts = std::vector<QueryOut>;
// A dataset that the helpers create; the caller owns it.
using DataSetPtr = std::unique_ptr<ado::TADODataSet>;

// Copies the current row into outs by the format.
void FetchFields(const QueryOuts& outs, const QString& format, ado::TADODataSet& dataSet);

// null command means DataM->EditCommand (the import transaction).
DataSetPtr OpenQueryV(ado::TADOCommand* command, const QString& sql, const QString& format, const QueryOuts& outs);
bool FetchNextV(DataSetPtr& dataSet, const QString& format, const QueryOuts& outs);
DataSetPtr OpenDataSetV(ado::TADOCommand* command, const QString& sql, const QString& format,
                        const QueryOuts& outs);
void ExecSQL(ado::TADOCommand* command, const QString& sql);

template <typename... Out>
DataSetPtr OpenQuery(ado::TADOCommand* command, const QString& sql, const QString& format, Out*... outs) {
  return OpenQueryV(command, sql, format, QueryOuts{QueryOut(outs)...});
}
template <typename... Out>
bool FetchNext(DataSetPtr& dataSet, const QString& format, Out*... outs) {
  return FetchNextV(dataSet, format, QueryOuts{QueryOut(outs)...});
}
template <typename... Out>
DataSetPtr OpenDataSet(ado::TADOCommand* command, const QString& sql, const QString& format, Out*... outs) {
  return OpenDataSetV(command, sql, format, QueryOuts{QueryOut(outs)...});
}
