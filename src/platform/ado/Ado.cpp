/*
 * Runs SQL for the program through connection, command, data set and field objects on top of an
 * engine chosen by settings. A text is scanned for ":name" parameters when it is set; on running,
 * their values are written into it as SQL literals and the result goes to TADOConnection::Execute,
 * which needs an open connection. TADODataSet keeps the recordset that comes back and a row index,
 * and TField converts the value found there. Statements and transaction calls pass through
 * engineCall, which reports them to the observer and notices a dead connection. The settings
 * override and the observer are shared by the whole process.
 */
#include "platform/ado/Ado.h"

#include <QElapsedTimer>
#include <type_traits>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

#include "platform/NumberFormat.h"
#include "platform/ado/Engine.h"
#include "platform/ado/Lexer.h"

namespace ado {

namespace {

// The platform's date-time counts days from 1899-12-30.
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

bool isIntegral(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

bool isFloating(const QVariant& v) {
  return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isDateLike(const QVariant& v) {
  return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QDateTime toDateTime(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
  return v.toDateTime();
}

// The whole part counts days and the fraction is the time of day: 1900-01-01 12:00 gives 2.5.
double toDays(const QDateTime& dt) { return static_cast<double>(kDayZero.msecsTo(dt)) / 86400000.0; }

// The range is tested before the cast, which would otherwise quietly change a large value; shown
// is the text quoted in the error.
int checkedInt(long long value, const QString& shown) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(shown));
  return static_cast<int>(value);
}

// The null test comes first because a null variant can still carry a type, and an unset parameter
// must become the word null. Text is quoted with its inner quotes doubled, so O'Neil becomes
// 'O''Neil'.
QString sqlLiteral(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("null");
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (isIntegral(v)) return v.toString();
  // QString::number writes a decimal point whatever DecimalSeparator() is, as SQL needs; 15 digits
  // turn the sum of 0.1 and 0.2 into 0.3.
  if (isFloating(v)) return QString::number(v.toDouble(), 'g', 15);
  // In a Qt date format two single quotes stand for one literal quote, so 5 March 2024 comes out
  // as '20240305', quotes included.
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("''yyyyMMdd''"));
  if (v.typeId() == QMetaType::QDateTime)
    return v.toDateTime().toString(QStringLiteral("''yyyyMMdd HH:mm:ss''"));
  QString s = v.toString();
  s.replace(u'\'', QStringLiteral("''"));
  return u'\'' + s + u'\'';
}

// Positions of ":name" parameters among the tokens.
template <typename F>
void forEachParameter(std::vector<sql::Token>& tokens, F f) {
  // The test adds to k instead of subtracting from size(), which is unsigned and would wrap round
  // for an empty list.
  for (size_t k = 0; k + 1 < tokens.size(); ++k)
    if (tokens[k].isPunct(QLatin1StringView(":")) && tokens[k + 1].kind == sql::Kind::Word && tokens[k + 1].lead.isEmpty())
      f(k);
}

// An empty slot means that no override is set and CurrentEngineSettings reads Engine.ini.
std::optional<EngineSettings>& overrideSlot() {
  static std::optional<EngineSettings> slot;
  return slot;
}

}  // namespace

// ---------------------------------------------------------------------------
// TField

bool TField::IsNull() const { return !value_.isValid() || value_.isNull(); }

// Null gives an empty text. Floating values take the current decimal separator through FloatToStr,
// so this text is for display and for StrToFloat, not for SQL. A date-time at exactly midnight is
// shown as a bare date: 2024-03-05 00:00 gives "2024-03-05", while 14:30 on that day gives
// "2024-03-05 14:30:00".
QString TField::AsString() const {
  if (IsNull()) return QString();
  if (value_.typeId() == QMetaType::Bool) return value_.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (isFloating(value_)) return FloatToStr(value_.toDouble());
  if (value_.typeId() == QMetaType::QDate) return value_.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  if (value_.typeId() == QMetaType::QDateTime) {
    QDateTime dt = value_.toDateTime();
    if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  return value_.toString();
}

int TField::AsInteger() const {
  if (IsNull()) return 0;
  if (value_.typeId() == QMetaType::Bool) return value_.toBool() ? 1 : 0;
  if (isIntegral(value_)) return checkedInt(value_.toLongLong(), value_.toString());
  if (isFloating(value_)) {
    double d = value_.toDouble();
    // NaN, infinities and values beyond the bound must be stopped before lround, which has no
    // defined result for what does not fit. The bound is the same on both sides of zero.
    if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
      throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FloatToStr(d)));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(d));
  }
  // A date is refused here, although AsFloat turns the same value into a day count.
  if (isDateLike(value_))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AsString()));
  const QString text = value_.toString();
  bool ok = false;
  // Text must be a whole decimal number apart from outer blanks: " 12 " gives 12, while "12.5" and
  // the empty text raise EConvertError.
  long long n = text.trimmed().toLongLong(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return checkedInt(n, text);
}

// Null counts as 0 and a date as its days since kDayZero. Text goes through StrToFloat, so "1,5"
// is accepted only while the decimal separator is a comma.
double TField::AsFloat() const {
  if (IsNull()) return 0.0;
  if (value_.typeId() == QMetaType::Bool) return value_.toBool() ? 1.0 : 0.0;
  if (isIntegral(value_) || isFloating(value_)) return value_.toDouble();
  if (isDateLike(value_)) return toDays(toDateTime(value_));
  return StrToFloat(value_.toString());
}

// Null gives an invalid QDateTime, not day zero, so callers can tell the two apart. A number is
// read as days, the reverse of toDays: 2.5 becomes noon on 1900-01-01, rounded to the nearest
// millisecond.
QDateTime TField::AsDateTime() const {
  if (IsNull()) return QDateTime();
  if (isDateLike(value_)) return toDateTime(value_);
  if (isIntegral(value_) || isFloating(value_))
    return kDayZero.addMSecs(static_cast<qint64>(std::llround(value_.toDouble() * 86400000.0)));
  const QString text = value_.toString().trimmed();
  static const char* const formats[] = {"yyyyMMdd",           "yyyyMMdd HH:mm:ss", "yyyyMMdd HH:mm",
                                        "yyyy-MM-dd",         "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"};
  if (value_.typeId() == QMetaType::QString) {
    // fromString must match the whole text, so a date followed by a time fails the date-only
    // formats and goes on to a later one.
    for (const char* f : formats) {
      QDateTime dt = QDateTime::fromString(text, QLatin1StringView(f));
      if (dt.isValid()) return dt;
    }
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// Null is false. Text may be "true" or "false" in any letter case or a number with a decimal
// point, where nonzero means true; other text, the empty one included, raises EConvertError.
bool TField::AsBoolean() const {
  if (IsNull()) return false;
  if (value_.typeId() == QMetaType::Bool) return value_.toBool();
  if (isIntegral(value_)) return value_.toLongLong() != 0;
  if (isFloating(value_)) return value_.toDouble() != 0.0;
  const QString text = value_.toString().trimmed();
  if (text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  double d = text.toDouble(&ok);
  if (ok && !isDateLike(value_)) return d != 0.0;
  throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

// ---------------------------------------------------------------------------
// TParameters

void TParameters::ParseSQL(const QString& text) {
  // A new text drops the values assigned earlier, even for a name that occurs again, so values
  // have to be set after the text.
  params_.clear();
  // Most statements have no parameter; spare them the tokenizer.
  if (!text.contains(u':')) return;
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  forEachParameter(tokens, [&](size_t k) {
    const QString name = tokens[k + 1].text.toString();
    // A name used several times gets one entry, whose value Substitute writes at each of its
    // places.
    if (!FindParam(name)) params_.push_back({name, QVariant()});
  });
}

// The pointer leads into params_ and becomes invalid when ParseSQL clears the list.
TParameter* TParameters::FindParam(const QString& name) {
  for (TParameter& p : params_)
    if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

TParameter& TParameters::ParamByName(const QString& name) {
  if (TParameter* p = FindParam(name)) return *p;
  throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// A name already in the list, compared without regard to letter case, returns the existing entry
// with its value kept.
TParameter& TParameters::AddParameter(const QString& name) {
  if (TParameter* p = FindParam(name)) return *p;
  params_.push_back({name, QVariant()});
  return params_.back();
}

// The text is split once, before values go in, so a value that itself contains ":x" is not taken
// for a parameter. A name with no entry in the list stays as written.
QString TParameters::Substitute(const QString& text) const {
  if (params_.empty()) return text;
  std::vector<sql::Token> tokens = sql::Tokenize(text);
  // Tokens hold views, not strings, so the literals need an owner that lives until Join; a deque
  // keeps its elements in place while it grows.
  std::deque<QString> literals;
  bool changed = false;
  forEachParameter(tokens, [&](size_t k) {
    for (const TParameter& p : params_) {
      if (p.Name.compare(tokens[k + 1].text, Qt::CaseInsensitive) != 0) continue;
      literals.push_back(sqlLiteral(p.Value));
      // The literal takes the colon's place and the name is emptied: with id = 7, "where id = :id"
      // becomes "where id = 7".
      tokens[k].text = literals.back();
      tokens[k + 1].text = QStringView();
      changed = true;
      break;
    }
  });
  return changed ? sql::Join(tokens) : text;
}

// ---------------------------------------------------------------------------
// Engine settings

EngineSettings EngineSettings::FromProgramDirectory() {
  return FromFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Engine.ini")));
}

// A file that cannot be opened gives the default settings, and so does a key that is absent. When
// a key is repeated, the last value counts. An unknown Kind raises an error instead of falling
// back to a default server.
EngineSettings EngineSettings::FromFile(const QString& path) {
  EngineSettings s;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return s;
  bool inSection = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    // Trimming also removes the carriage return that splitting at "\n" leaves on Windows line
    // ends.
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      // Another section's header, or one without its closing bracket, switches reading off until
      // the next [Engine] header.
      inSection = line.endsWith(u']') &&
                  line.mid(1, line.size() - 2).trimmed().compare(QLatin1StringView("Engine"), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inSection) continue;
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    // A comment may follow the value; no engine or driver name holds a ';'.
    QString value = line.mid(eq + 1);
    // "Kind = odbc ; test" leaves " odbc " here and "odbc" after the trim.
    if (const qsizetype semicolon = value.indexOf(u';'); semicolon >= 0) value.truncate(semicolon);
    value = value.trimmed();
    if (key.compare(QLatin1StringView("Kind"), Qt::CaseInsensitive) == 0) {
      if (value.isEmpty() || value.compare(QLatin1StringView("postgresql"), Qt::CaseInsensitive) == 0)
        s.kind = PostgreSql;
      else if (value.compare(QLatin1StringView("odbc"), Qt::CaseInsensitive) == 0)
        s.kind = Odbc;
      else
        throw EDatabaseError(QStringLiteral("Nieznany rodzaj serwera bazy danych \"") + value +
                             QStringLiteral("\" w pliku ") + path + QStringLiteral(" (Kind=postgresql albo Kind=odbc)"));
    } else if (key.compare(QLatin1StringView("OdbcDriver"), Qt::CaseInsensitive) == 0 && !value.isEmpty())
      s.odbcDriver = value;
  }
  return s;
}

// A null pointer removes the override.
void OverrideEngineSettings(const EngineSettings* settings) {
  if (settings)
    overrideSlot() = *settings;
  else
    overrideSlot().reset();
}

// Without an override the file is read anew on each call, so a changed Engine.ini takes effect at
// the next Open.
EngineSettings CurrentEngineSettings() {
  if (overrideSlot()) return *overrideSlot();
  return EngineSettings::FromProgramDirectory();
}

// ---------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() {
  try {
    // An exception that left a destructor would end the program, so errors on closing are dropped
    // here; call Close directly to see them.
    Close();
  } catch (...) {
  }
}

void TADOConnection::Open() {
  if (Connected()) return;
  ConnectionSpec spec = ParseConnectionSpec(ConnectionString);
  // A provider named in the connection string takes precedence over the Provider property.
  if (spec.provider.isEmpty()) spec.provider = Provider;
  // Without Windows authentication the login is the user named; without one
  // there is none, as on the product's server. The client library would
  // otherwise log in as whoever runs the program.
  if (!spec.integrated && spec.user.isEmpty()) throw EDatabaseError(QStringLiteral("Login failed for user ''."));
  EngineSettings settings = CurrentEngineSettings();
  std::unique_ptr<TEngine> engine =
      settings.kind == EngineSettings::Odbc ? MakeOdbcEngine(settings.odbcDriver) : MakePostgresEngine();
  engine->Open(spec, CommandTimeout);
  // The engine is kept only once it has opened. When opening throws, the local pointer frees it
  // and lost_ keeps its text, so later calls still report the lost connection.
  engine_ = std::move(engine);
  inTransaction_ = false;
  lost_.clear();
}

void TADOConnection::Close() {
  inTransaction_ = false;
  lost_.clear();
  if (!engine_) return;
  // The engine leaves engine_ before it is closed, so the connection already counts as closed if
  // Close throws.
  std::unique_ptr<TEngine> engine = std::move(engine_);
  engine->Close();
}

bool TADOConnection::Connected() const { return engine_ && engine_->IsOpen(); }

namespace {
const QString kClosed = QStringLiteral("Operation is not allowed when the object is closed.");
}

namespace {

StatementObserver g_observer;

// Runs one call of a connection, telling the observer when there is one.
template <typename F>
auto Observed(const TADOConnection* c, StatementEvent::Kind kind, const QString& sql, F&& call) {
  if (!g_observer) return call();
  QElapsedTimer timer;
  timer.start();
  // Starts as true and is cleared only after the call has returned, so a call left by an exception
  // is reported as failed.
  bool failed = true;
  struct Report {
    const TADOConnection* c;
    StatementEvent::Kind kind;
    const QString& sql;
    QElapsedTimer& timer;
    bool& failed;
    // Reporting from the destructor covers both the normal return and an exception. The members
    // are references, so it sees the final value of failed. The observer must not throw, since an
    // exception leaving this destructor ends the program.
    ~Report() {
      if (g_observer) g_observer(StatementEvent{c, kind, sql, timer.nsecsElapsed(), failed});
    }
  } report{c, kind, sql, timer, failed};
  // A void result cannot be stored in a variable, hence the two branches.
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    failed = false;
  } else {
    auto result = call();
    failed = false;
    return result;
  }
}

}  // namespace

void SetStatementObserver(StatementObserver observer) { g_observer = std::move(observer); }

// lost_ separates a connection that broke from one that was closed or not yet opened: after a
// break, calls keep raising EConnectionLost until Close or a successful Open clears the text.
void TADOConnection::checkOpen() const {
  if (Connected()) return;
  if (!lost_.isEmpty()) throw EConnectionLost(lost_);
  throw EDatabaseError(kClosed);
}

// Returns when the engine is still alive, so that engineCall rethrows the original error;
// otherwise it does not return. The state is updated before the engine is closed, so the loss
// stays recorded even if Close throws.
void TADOConnection::checkLost(const EDatabaseError& error) {
  if (!engine_ || engine_->Alive()) return;
  lost_ = error.Message();
  inTransaction_ = false;
  std::unique_ptr<TEngine> engine = std::move(engine_);
  engine->Close();
  throw EConnectionLost(lost_);
}

template <typename Call>
auto TADOConnection::engineCall(StatementEvent::Kind kind, const QString& sql, Call call) {
  try {
    return Observed(this, kind, sql, call);
  } catch (const EDatabaseError& e) {
    checkLost(e);
    // A bare throw passes on the caught exception with its own type, which throwing e would cut
    // down to EDatabaseError.
    throw;
  }
}

void TADOConnection::BeginTrans() {
  checkOpen();
  if (inTransaction_) throw EDatabaseError(QStringLiteral("Only one transaction can be active on this session."));
  engineCall(StatementEvent::Begin, QString(), [&] { engine_->BeginTrans(); });
  // Set only after the engine has agreed, so a failed begin leaves no transaction to end.
  inTransaction_ = true;
}

void TADOConnection::CommitTrans() {
  checkOpen();
  if (!inTransaction_) throw EDatabaseError(QStringLiteral("No transaction is active."));
  // Cleared before the call: after a failed commit the transaction counts as over here, and a
  // RollbackTrans that follows raises "No transaction is active."
  inTransaction_ = false;
  engineCall(StatementEvent::Commit, QString(), [&] { engine_->CommitTrans(); });
}

void TADOConnection::RollbackTrans() {
  checkOpen();
  if (!inTransaction_) throw EDatabaseError(QStringLiteral("No transaction is active."));
  inTransaction_ = false;
  engineCall(StatementEvent::Rollback, QString(), [&] { engine_->RollbackTrans(); });
}

bool TADOConnection::InTransaction() const { return inTransaction_; }

TRecordsetPtr TADOConnection::Execute(const QString& sql) {
  checkOpen();
  return engineCall(StatementEvent::Execute, sql, [&] { return engine_->Execute(sql); });
}

// ---------------------------------------------------------------------------
// TADOCommand

void TADOCommand::SetCommandText(const QString& text) {
  text_ = text;
  // ParamCheck has to be set before the text: when it is off, the text is not scanned, and Execute
  // sends it unchanged, colons included.
  if (ParamCheck) Parameters.ParseSQL(text);
}

TRecordsetPtr TADOCommand::Execute() {
  if (!Connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
  // text_ keeps its parameter names, so the same command can run again with new values.
  return Connection->Execute(ParamCheck ? Parameters.Substitute(text_) : text_);
}

// ---------------------------------------------------------------------------
// TADODataSet

void TADODataSet::SetCommandText(const QString& text) {
  text_ = text;
  if (ParamCheck) Parameters.ParseSQL(text);
}

void TADODataSet::Open() {
  // An open data set keeps its rows, so a changed text or parameter takes effect only after Close
  // and another Open.
  if (active_) return;
  if (!Connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
  TRecordsetPtr rs = Connection->Execute(ParamCheck ? Parameters.Substitute(text_) : text_);
  if (!rs) throw EDatabaseError(QStringLiteral("CommandText does not return a result set"));
  SetRecordset(std::move(rs));
}

void TADODataSet::Close() {
  rs_.reset();
  row_ = 0;
  active_ = false;
}

// Rows obtained elsewhere can be shown this way too; a null recordset leaves the data set closed.
void TADODataSet::SetRecordset(TRecordsetPtr recordset) {
  rs_ = std::move(recordset);
  row_ = 0;
  active_ = rs_ != nullptr;
}

// A closed data set counts as being at its end, so a loop that runs until Eof does nothing on it.
bool TADODataSet::Eof() const { return !rs_ || row_ >= rs_->Rows.size(); }

void TADODataSet::First() { row_ = 0; }

void TADODataSet::Next() {
  // row_ stops one past the last row, which is the position that Eof reports.
  if (!Eof()) ++row_;
}

int TADODataSet::RecordCount() const { return rs_ ? static_cast<int>(rs_->Rows.size()) : 0; }

int TADODataSet::FieldCount() const { return rs_ ? static_cast<int>(rs_->Columns.size()) : 0; }

// The index is checked before the row, so a column that does not exist raises EListError even when
// the result is empty.
TField TADODataSet::Fields(int index) const {
  if (!active_) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
  if (index < 0 || index >= FieldCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  if (Eof()) throw EDatabaseError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
  return TField(rs_->Columns[index], rs_->Rows[row_][static_cast<size_t>(index)]);
}

TField TADODataSet::FieldByName(const QString& name) const {
  if (rs_)
    for (int i = 0; i < rs_->Columns.size(); ++i)
      if (rs_->Columns[i].compare(name, Qt::CaseInsensitive) == 0) return Fields(i);
  throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

}  // namespace ado
