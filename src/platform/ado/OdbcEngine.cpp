// SQL Server through unixODBC (FreeTDS, or any ODBC driver that the engine
// setting names). Statements pass unchanged; the server itself gives
// statement-level atomicity.
#include <QSqlDatabase>

#include "platform/ado/Engine.h"

namespace ado {

namespace {

class OdbcEngine : public TQtSqlEngine {
public:
  explicit OdbcEngine(QString driver) : driver_(std::move(driver)) {}

  void Open(const ConnectionSpec& spec, int) override {
    Close();
    name_ = NewConnectionName();
    QSqlError error;
    bool ok = false;
    {
      // The inner block ends the life of this handle before removeDatabase runs; Qt wants no
      // handle to a connection left when it is removed. The error is copied out first, as it is
      // thrown after that.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
      db.setDatabaseName(OdbcConnectionString(spec, driver_));
      db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(spec.connectTimeout));
      ok = db.open();
      if (!ok) error = db.lastError();
    }
    if (!ok) {
      QSqlDatabase::removeDatabase(name_);
      name_.clear();
      ThrowSqlError(error);
    }
    inTransaction_ = false;
  }

  void BeginTrans() override {
    QSqlDatabase db = database();
    if (!db.transaction()) ThrowSqlError(db.lastError());
    inTransaction_ = true;
  }

  void CommitTrans() override {
    QSqlDatabase db = database();
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("No transaction is active."));
    // Cleared before the outcome is known, so a failed commit also leaves the engine with no
    // active transaction.
    inTransaction_ = false;
    if (!db.commit()) ThrowSqlError(db.lastError());
  }

  void RollbackTrans() override {
    QSqlDatabase db = database();
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("No transaction is active."));
    inTransaction_ = false;
    if (!db.rollback()) ThrowSqlError(db.lastError());
  }

  TRecordsetPtr Execute(const QString& sql) override {
    QSqlQuery query(database());
    // Has to be set before exec, as it governs how the driver fetches the rows.
    query.setForwardOnly(true);
    if (!query.exec(sql)) ThrowSqlError(query.lastError());
    TRecordsetPtr last = FetchAll(query);
    // A later result replaces the record set only when FetchAll gives one, so a null leaves the
    // earlier rows in place.
    while (query.nextResult())
      if (TRecordsetPtr rs = FetchAll(query)) last = std::move(rs);
    // nextResult returns false both at the end of the batch and on an error. Without this test a
    // failure in a later statement would pass for the end.
    if (query.lastError().isValid()) ThrowSqlError(query.lastError());
    return last;
  }

private:
  QString driver_;
};

}  // namespace

std::unique_ptr<TEngine> MakeOdbcEngine(const QString& driver) { return std::make_unique<OdbcEngine>(driver); }

}  // namespace ado
