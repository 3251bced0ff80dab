/*
 * Keeps the program's ledger connections and commands in one TDataM object and runs SQL through
 * them. Connect opens four sessions with one connection string, asking for a login until they work
 * or the user gives up. New keys come from a counter on MaxValuesConnection (GetNextID) or from
 * the highest key in a table (InsertRecord); these and ExecInsertDataSet turn ordinary database
 * errors into a result value but pass a lost connection on. The free query functions copy rows
 * into the caller's variables by format letters and, given no command, use the global DataM, which
 * must then be set.
 */
#include "core/Data.h"

#include <stdexcept>

#include "core/Globalspecific.h"
#include "core/Globals.h"
#include "core/Host.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

using namespace Qt::StringLiterals;

// The constructor does not set this: whoever creates the module assigns it. The destructor clears
// it.
TDataM* DataM = nullptr;

namespace {

const QString kProvider = u"SQLOLEDB.1"_s;
constexpr int kCommandTimeout = 6;

// Without a host a fixed name is used, so connection strings can be built in a program that has
// installed none.
QString programName() {
  TCoreHost* host = CoreHost();
  return host ? host->ProgramName() : u"Konwerter ZQ-Rovel"_s;
}

// Blanks and control characters, as the class library's Trim removes them.
QString trimText(const QString& text) {
  // A text of nothing but blanks ends with begin equal to end and gives an empty string. For a
  // tab, a blank, AB, a blank and a carriage return, begin is 2 and end is 4, which leaves AB.
  // Characters above 0x20, such as the non-breaking space, stay.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
  while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

// The output kind (index into QueryOut) that a format letter stores, or -1
// for a letter that skips its column.
int outputKind(QChar letter) {
  // These numbers must follow the order of the alternatives in QueryOut, because checkOutputs
  // compares them with its index and FetchFields switches on them. Small letters count as
  // capitals.
  switch (letter.toUpper().unicode()) {
    case 'A': case 'S': return 0;
    case 'B': return 1;
    case 'C': case 'T': return 2;
    case 'D': return 3;
    case 'F': return 4;
    case 'I': return 5;
    default: return -1;
  }
}

// Checked before any output is touched, so that a wrong call changes nothing.
void checkOutputs(const QueryOuts& outs, const QString& format) {
  // Counts outputs, not columns, since a skipping letter uses up none. The format I-S needs two
  // outputs, an int for column 0 and a QString for column 2.
  size_t next = 0;
  for (QChar letter : format) {
    const int kind = outputKind(letter);
    if (kind < 0) continue;
    const std::string name = QString(letter).toStdString();
    if (next >= outs.size()) throw std::logic_error("query format letter '" + name + "' has no output");
    const QueryOut& out = outs[next++];
    if (static_cast<int>(out.index()) != kind)
      throw std::logic_error("query format letter '" + name + "' does not match its output");
    if (std::visit([](auto* p) { return p == nullptr; }, out))
      throw std::logic_error("query format letter '" + name + "' has a null output");
  }
  // A leftover output would stay unset without the caller noticing, so it is refused too.
  if (next != outs.size()) throw std::logic_error("more query outputs than format letters");
}

// The shared EditCommand runs on ADOConnection, so a statement sent without a command belongs to
// whatever transaction is open there.
ado::TADOCommand& commandOrEdit(ado::TADOCommand* command) {
  if (command) return *command;
  if (!DataM) throw std::logic_error("no data module");
  return DataM->EditCommand;
}

}  // namespace

TDataM::TDataM() {
  // All five connections get their defaults here, but Connect opens four: NetAdminConnection is
  // not among them.
  for (ado::TADOConnection* c :
       {&ADOConnection, &MaxValuesConnection, &BrowseConnection, &NetAdminConnection, &IntegratedConnection}) {
    c->Provider = kProvider;
    c->CommandTimeout = kCommandTimeout;
  }
  EditCommand.Connection = &ADOConnection;
  EditCommand.CommandTimeout = kCommandTimeout;

  InsertLockCommand.Connection = &MaxValuesConnection;
  InsertLockCommand.CommandTimeout = kCommandTimeout;
  // Switched off before the text is set, as the parameters are added by hand below, in the order
  // in which the text uses them.
  InsertLockCommand.ParamCheck = false;
  // Reads a counter and raises it by one. The update lock, held to the end of a surrounding
  // transaction, keeps another session reading the same way from getting the same value. The id
  // appears under two names because each marker is a parameter of its own.
  InsertLockCommand.SetCommandText(
      u"select :Wartosc = wartosc from RV_MaxValues with (updlock) where id = :Id1; "
      "update RV_MaxValues set wartosc = wartosc + 1 where id = :Id2"_s);
  InsertLockCommand.Parameters.AddParameter(u"Wartosc"_s).Value = QVariant::fromValue(0);
  InsertLockCommand.Parameters.AddParameter(u"Id1"_s).Value = QVariant::fromValue(0);
  InsertLockCommand.Parameters.AddParameter(u"Id2"_s).Value = QVariant::fromValue(0);

  ActiveRecord.Prepared = true;
  InsertDS.Connection = &ADOConnection;

  IntegratedCommand.Connection = &IntegratedConnection;
  IntegratedCommand.CommandTimeout = kCommandTimeout;
  IntegratedInsertDS.Connection = &IntegratedConnection;
}

TDataM::~TDataM() {
  // Another module may have become the current one meanwhile; that one must stay in place.
  if (DataM == this) DataM = nullptr;
}

QString TDataM::BuildConnectionString(const QString& user, const QString& password, const QString& server,
                                      const QString& database) {
  // A given string is passed on as it stands, and the providers of the connections are left alone.
  if (UseGivenConnectionString) return ConnectionStringParam;

  const auto setProviders = [this](const QString& provider) {
    for (ado::TADOConnection* c : {&BrowseConnection, &ADOConnection, &MaxValuesConnection, &IntegratedConnection})
      c->Provider = provider;
  };
  // Values a person typed are quoted so that none of them can add attributes.
  const auto q = [](const QString& v) { return ado::QuoteConnectionValue(v); };

  // Kinds 1 and 2 differ only in packet size, 16384 against 2048 bytes.
  if (ConnectKind == 1 || ConnectKind == 2) {
    setProviders(u"SQLOLEDB.1"_s);
    // An empty user name means the Windows account is used for the login, and the password is
    // ignored.
    const QString authentication = user.isEmpty()
                                       ? u"Integrated Security=SSPI;"_s
                                       : u"Password="_s + q(password) + u";User ID="_s + q(user);
    return u"Provider=SQLOLEDB.1;Persist Security Info=True;"_s + authentication + u";Initial Catalog="_s +
           q(database) + u";Data Source="_s + q(server) +
           u";Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;Auto Translate=True;"
           "Packet Size="_s +
           (ConnectKind == 1 ? u"16384"_s : u"2048"_s) + u";Application Name="_s + programName() + u";"_s;
  }
  if (ConnectKind == 3) {
    setProviders(u"MSDASQL.1"_s);
    const auto o = [](const QString& v) { return ado::QuoteOdbcValue(v); };
    const QString attributes = u"DRIVER=SQL Server;SERVER="_s + o(server) + u";UID="_s + o(user) + u";PWD="_s +
                               o(password) + u";APP="_s + programName() + u";DATABASE="_s + o(database);
    // The ODBC attributes travel as one value inside the outer string. A double quote among them
    // would end a plainly quoted value early, so in that case the whole list is quoted by the
    // general rule.
    const QString extended = attributes.contains(u'"') ? ado::QuoteConnectionValue(attributes)
                                                       : u'"' + attributes + u'"';
    return u"Provider=MSDASQL.1;Extended Properties="_s + extended + u";Network=dbmssocn"_s;
  }
  // Any other kind gives an empty string.
  return QString();
}

bool TDataM::Connect(const QString& server, const QString& database) {
  TWaitCursor wait;
  QString workServer = server;
  const QString workDatabase = database;
  QString user, password;

  {
    TIniFile ini(GetAppDir() + u"/Login.ini"_s);
    // The file counts kinds from 0 and ConnectKind from 1, so a missing entry gives kind 1 and a
    // stored 2 gives kind 3, ODBC.
    ConnectKind = ini.ReadInteger(u"DATABASE"_s, u"Connect"_s, 0) + 1;
  }
  IntegratedConnection.Close();

  // The first round has no user name, so kinds 1 and 2 try the Windows login before anyone is
  // asked. A round that fails halfway leaves some connections open, which is why each is closed
  // again before it gets its new string.
  for (;;) {
    try {
      ADOConnection.Close();
      const QString text = BuildConnectionString(user, password, workServer, workDatabase);
      for (ado::TADOConnection* c :
           {&ADOConnection, &IntegratedConnection, &MaxValuesConnection, &BrowseConnection}) {
        c->Close();
        c->ConnectionString = text;
        c->Open();
        // A small query shows that the session really answers, not just that it opened.
        c->Execute(u"select getdate()"_s);
      }
      return true;
    } catch (const Exception& e) {
      MessageBox(u"Wystąpił błąd podczas próby połączenia :\n"_s + e.Message(), u"Uwaga !"_s,
                 mb::OK | mb::ICONEXCLAMATION);
      // A given string gets one attempt. Clearing the flag makes a later call build its own string
      // and offer the login.
      if (UseGivenConnectionString) {
        UseGivenConnectionString = false;
        return false;
      }
      TCoreHost* host = CoreHost();
      // The next round builds its string from these same variables. A cancelled login or a missing
      // host ends the attempts.
      if (!host || !host->ExecuteLogin(workServer, user, password)) return false;
      host->SetServerText(workServer);
    }
  }
}

// Returns 0 with NextIDFailed set when no key could be had. The flag is raised first and lowered
// once a value has been read, so it also stands when a lost connection is thrown. The counter has
// its own session, so a rollback on ADOConnection does not take a key back.
int TDataM::GetNextID(int counter) {
  if (!counterDataSet_) {
    counterDataSet_ = std::make_unique<ado::TADODataSet>();
    counterDataSet_->Connection = &MaxValuesConnection;
  }
  NextIDFailed = true;
  bool began = false;
  // If no transaction can be started, the counter is still called, and the commit below is left
  // out.
  try {
    MaxValuesConnection.BeginTrans();
    began = true;
  } catch (const ado::EConnectionLost&) {
    throw;
  } catch (const std::exception&) {
  }

  int result = 0;
  try {
    counterDataSet_->SetCommandText(u"RV_Max "_s + QString::number(counter));
    counterDataSet_->Open();
    result = counterDataSet_->Fields(0).AsInteger();
    counterDataSet_->Close();
    NextIDFailed = false;
  } catch (const ado::EConnectionLost&) {
    throw;
  } catch (const std::exception&) {
    result = 0;
    try {
      counterDataSet_->Close();
    } catch (const std::exception&) {
    }
  }

  // Runs after a failed read as well, so that the transaction does not stay open into the next
  // call.
  if (began) {
    try {
      MaxValuesConnection.CommitTrans();
    } catch (const ado::EConnectionLost&) {
      throw;
    } catch (const std::exception&) {
      // A value whose increment was not committed may be handed out again.
      result = 0;
      NextIDFailed = true;
    }
  }
  return result;
}

// Takes the highest key plus one, so an empty table starts at 1 and a highest key of 41 gives 42.
// Another session may insert the same key between the select and the insert; if the insert fails,
// the next of three passes reads the highest key afresh.
int TDataM::InsertRecord(int registryId, QString columns, QString values) {
  // The key column comes first in the statement, so the caller's lists need a leading comma, and
  // none if they are empty. The values must be finished SQL literals in the order of the columns.
  if (!columns.isEmpty()) {
    columns.prepend(u',');
    values.prepend(u',');
  }
  QString table;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const bInfo* info = GetBrowserInfo(registryId, true);
    // An unknown registry returns -1 at once, without the report that follows three failed
    // attempts.
    if (!info) return -1;
    table = info->Table;

    IntegratedCommand.SetCommandText(u"select isnull(max("_s + info->Key + u"),0) from "_s + table);
    ActiveRecord.SetRecordset(IntegratedCommand.Execute());
    const int newKey = ActiveRecord.Fields(0).AsInteger() + 1;

    try {
      // Colons inside the values, as in times, must not be read as parameters. Each way out of
      // this block switches the check on again for later users of the command.
      IntegratedCommand.ParamCheck = false;
      IntegratedCommand.Parameters.Clear();
      IntegratedCommand.SetCommandText(u"insert into "_s + table + u" ("_s + info->Key + columns + u") values("_s +
                                       QString::number(newKey) + values + u")"_s);
      IntegratedCommand.Execute();
      IntegratedCommand.ParamCheck = true;
      return newKey;
    } catch (const ado::EConnectionLost&) {
      IntegratedCommand.ParamCheck = true;
      throw;
    } catch (const Exception& e) {
      IntegratedCommand.ParamCheck = true;
      // Each failure overwrites the detail, so the report after the loop goes with the error of
      // the last attempt.
      if (TCoreHost* host = CoreHost()) host->SetLastErrorDetail(e.Message());
    }
  }
  ReportError(u"Nie można dodać rekordu w tabeli "_s + table);
  return -1;
}

// The data set's SQL must return the new key in the first column of its first row. On failure the
// data set is closed, errors of the closing are ignored, and the caller gets -1 after the report.
int TDataM::ExecInsertDataSet(ado::TADODataSet& dataSet, const QString& description) {
  try {
    dataSet.Open();
    const int key = dataSet.Fields(0).AsInteger();
    dataSet.Close();
    return key;
  } catch (const ado::EConnectionLost&) {
    throw;
  } catch (const Exception&) {
    try {
      dataSet.Close();
    } catch (const Exception&) {
    }
    ReportError(u"Błąd podczas dodawania "_s + description);
    return -1;
  }
}

QString AppDirOf(const QString& exeName) {
  // The result has no slash at its end, so callers add their own, as Connect does for Login.ini. A
  // name without any slash gives an empty string.
  const qsizetype slash = exeName.lastIndexOf(u'/');
  return slash < 0 ? QString() : exeName.left(slash);
}

QString GetAppDir() { return AppDirOf(ApplicationExeName()); }

// ---------------------------------------------------------------------------

void FetchFields(const QueryOuts& outs, const QString& format, ado::TADODataSet& dataSet) {
  checkOutputs(outs, format);
  size_t next = 0;
  for (qsizetype column = 0; column < format.size(); ++column) {
    // The position in the format is the column number, so a skipping letter passes over a column
    // while next stays where it is.
    const int kind = outputKind(format.at(column));
    if (kind < 0) continue;
    const ado::TField field = dataSet.Fields(static_cast<int>(column));
    const QueryOut& out = outs[next++];
    switch (kind) {
      case 0: *std::get<QString*>(out) = trimText(field.AsString()); break;
      case 1: *std::get<bool*>(out) = field.AsBoolean(); break;
      case 2: std::get<TTextControl*>(out)->SetText(trimText(field.AsString())); break;
      case 3: *std::get<QDateTime*>(out) = field.AsDateTime(); break;
      case 4: *std::get<double*>(out) = field.AsFloat(); break;
      case 5: *std::get<int*>(out) = field.AsInteger(); break;
    }
  }
}

// Returns null both for a statement without a result set and for one without rows, leaving the
// outputs untouched. Otherwise the first row is already in the outputs, so a caller handles it
// first and then loops on FetchNextV.
DataSetPtr OpenQueryV(ado::TADOCommand* command, const QString& sql, const QString& format, const QueryOuts& outs) {
  ado::TADOCommand& cmd = commandOrEdit(command);
  auto dataSet = std::make_unique<ado::TADODataSet>();
  cmd.SetCommandText(sql);
  ado::TRecordsetPtr recordset = cmd.Execute();
  if (!recordset) return nullptr;
  dataSet->Connection = cmd.Connection;
  dataSet->SetRecordset(std::move(recordset));
  if (dataSet->Eof()) return nullptr;
  FetchFields(outs, format, *dataSet);
  return dataSet;
}

bool FetchNextV(DataSetPtr& dataSet, const QString& format, const QueryOuts& outs) {
  if (!dataSet) return false;
  dataSet->Next();
  // At the end the data set is released and the outputs keep the last row's values. A further call
  // with the emptied pointer simply returns false.
  if (dataSet->Eof()) {
    dataSet.reset();
    return false;
  }
  FetchFields(outs, format, *dataSet);
  return true;
}

DataSetPtr OpenDataSetV(ado::TADOCommand* command, const QString& sql, const QString& format,
                        const QueryOuts& outs) {
  // Takes just the connection from the command: the data set runs the SQL itself, so the command's
  // own text survives, unlike in OpenQueryV.
  ado::TADOCommand& cmd = commandOrEdit(command);
  auto dataSet = std::make_unique<ado::TADODataSet>();
  dataSet->Connection = cmd.Connection;
  dataSet->SetCommandText(sql);
  dataSet->Open();
  if (dataSet->Eof()) return nullptr;
  FetchFields(outs, format, *dataSet);
  return dataSet;
}

// Replaces the command's text and drops any result; errors reach the caller.
void ExecSQL(ado::TADOCommand* command, const QString& sql) {
  ado::TADOCommand& cmd = commandOrEdit(command);
  cmd.SetCommandText(sql);
  cmd.Execute();
}
