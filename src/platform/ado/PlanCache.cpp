#include "platform/ado/PlanCache.h"

#include <QAtomicInt>
#include <limits>
#include <utility>
#include <vector>

#include "platform/ado/Lexer.h"

namespace ado::pg {

namespace {

using sql::Kind;
using sql::Token;

QAtomicInt g_reuse{1};

bool startsPreparable(const Token& t) {
  for (const char* w : {"select", "insert", "update", "delete", "with", "values"})
    if (t.isWord(QLatin1StringView(w))) return true;
  return false;
}

// A token that would run into a literal written right against it (for a
// text, "U&" makes it another kind of literal).
bool glues(const Token& t, bool text) {
  return t.kind == Kind::Word || t.kind == Kind::QuotedName || t.kind == Kind::Number || t.kind == Kind::String ||
         t.kind == Kind::Variable || t.isPunct(QLatin1StringView(".")) || (text && t.isPunct(QLatin1StringView("&")));
}

// 'text' closed by its own quote; an unterminated literal runs to the end of
// the text and must stay where it is.
bool closedString(QStringView s) {
  if (s.size() < 2 || s.front() != u'\'' || s.back() != u'\'') return false;
  for (qsizetype i = 1; i < s.size() - 1; ++i) {
    if (s[i] != u'\'') continue;
    if (i + 1 < s.size() - 1 && s[i + 1] == u'\'') {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// The type the server gives a numeric constant of this spelling.
QString numberType(QStringView n) {
  if (n.count(u'.') > 1) return QString();
  if (n.contains(u'.') || n.contains(u'e') || n.contains(u'E')) return QStringLiteral("numeric");
  bool ok = false;
  const qulonglong v = n.toULongLong(&ok);
  if (!ok) return QStringLiteral("numeric");
  if (v <= static_cast<qulonglong>(std::numeric_limits<qint32>::max())) return QStringLiteral("int4");
  if (v <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return QStringLiteral("int8");
  return QStringLiteral("numeric");
}

// Nothing left open at the statement's end: a text, name or comment left
// open would swallow what follows it.
bool endsClosed(const std::vector<Token>& tokens) {
  const Token& last = tokens.size() > 1 ? tokens[tokens.size() - 2] : tokens[0];
  if (last.kind == Kind::String && !closedString(last.text.mid(last.text.front() == u'\'' ? 0 : 1))) return false;
  if (last.kind == Kind::QuotedName &&
      (last.text.size() < 2 || (last.text.back() != u'"' && last.text.back() != u']')))
    return false;
  return !tokens.back().lead.contains(QLatin1StringView("/*"));
}

}  // namespace

std::optional<Shape> ShapeOf(const QString& statement) {
  const std::vector<Token> tokens = sql::Tokenize(statement);
  const size_t n = tokens.size() - 1;  // without End
  // A statement that is not taken for a query or data change forgets the
  // transaction's shapes when it has run.
  if (n == 0 || !startsPreparable(tokens[0]) || !endsClosed(tokens)) return std::nullopt;

  Shape shape;
  shape.text.reserve(statement.size() + 16);
  int depth = 0;
  // Below this depth literals stay in the text: a constant after ORDER BY or
  // GROUP BY is a column position, after DISTINCT ON too, and a type's
  // length or precision cannot be a parameter.
  int keepFrom = std::numeric_limits<int>::max();
  bool keepNextParen = false;
  for (size_t k = 0; k < n; ++k) {
    const Token& t = tokens[k];
    const Token* prev = k > 0 ? &tokens[k - 1] : nullptr;
    const Token& next = tokens[k + 1];
    if (t.isPunct(QLatin1StringView("$"))) return std::nullopt;  // dollar quoting, or parameters already
    if (t.isPunct(QLatin1StringView("("))) {
      ++depth;
      if (keepNextParen && depth < keepFrom) keepFrom = depth;
      keepNextParen = false;
    } else if (t.isPunct(QLatin1StringView(")"))) {
      if (depth == keepFrom) keepFrom = std::numeric_limits<int>::max();
      --depth;
    } else if (t.isWord(QLatin1StringView("by")) && prev &&
               (prev->isWord(QLatin1StringView("order")) || prev->isWord(QLatin1StringView("group")) ||
                prev->isWord(QLatin1StringView("partition")))) {
      keepFrom = std::min(keepFrom, depth);
    } else if (t.isWord(QLatin1StringView("on")) && prev && prev->isWord(QLatin1StringView("distinct"))) {
      keepNextParen = true;
    } else if (t.kind == Kind::Word && prev &&
               (prev->isPunct(QLatin1StringView("::")) || prev->isWord(QLatin1StringView("as"))) &&
               next.isPunct(QLatin1StringView("("))) {
      keepNextParen = true;
    }

    const bool literal = (t.kind == Kind::String && t.text.front() == u'\'') || t.kind == Kind::Number;
    if (!literal) {
      shape.text += t.lead;
      shape.text += t.text;
      continue;
    }
    // Prefixed or adjacent literals (E'..', U&'..', B'..', '..' '..') are read
    // differently by the server; such a statement runs as it is.
    const bool text = t.kind == Kind::String;
    if (t.lead.isEmpty() && prev && glues(*prev, text)) return std::nullopt;
    if (next.lead.isEmpty() && next.kind != Kind::End && glues(next, text)) return std::nullopt;
    if (t.kind == Kind::String && prev && prev->kind == Kind::String) return std::nullopt;
    QString type;
    if (t.kind == Kind::String) {
      if (!closedString(t.text)) return std::nullopt;
      type = QStringLiteral("unknown");
    } else {
      type = numberType(t.text);
      if (type.isEmpty()) return std::nullopt;
    }
    // After a minus these two are the smallest int4 and int8, which the
    // server types by the negated value.
    const bool boundary = t.text == u"2147483648" || t.text == u"9223372036854775808";
    shape.text += t.lead;
    if (depth >= keepFrom || boundary) {
      shape.text += t.text;
      continue;
    }
    shape.literals << t.text.toString();
    shape.types << type;
    shape.text += u'$' + QString::number(shape.literals.size());
  }
  shape.text += tokens[n].lead;
  return shape;
}

QString PrepareText(const QString& name, const Shape& shape) {
  QString out = QStringLiteral("PREPARE ") + name;
  if (!shape.types.isEmpty()) out += QStringLiteral(" (") + shape.types.join(QStringLiteral(", ")) + u')';
  return out + QStringLiteral(" AS ") + shape.text;
}

QString ExecuteText(const QString& name, const Shape& shape) {
  QString out = QStringLiteral("EXECUTE ") + name;
  if (!shape.literals.isEmpty()) out += QStringLiteral(" (") + shape.literals.join(QStringLiteral(", ")) + u')';
  return out;
}

bool IsQueryOrChange(const QString& statement) {
  const std::vector<Token> tokens = sql::Tokenize(statement);
  return startsPreparable(tokens[0]) && endsClosed(tokens);
}

TPlanCache::Entry* TPlanCache::Meet(const QString& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) return &it.value();
  if (entries_.size() >= kMaxShapes) return nullptr;
  return &entries_.insert(key, Entry{}).value();
}

QString TPlanCache::NextName() { return QStringLiteral("ado_plan_%1").arg(++serial_); }

void TPlanCache::Retire(const QString& name) {
  if (!name.isEmpty()) retired_ << name;
}

void TPlanCache::RetireAll() {
  for (const Entry& e : std::as_const(entries_)) Retire(e.name);
  entries_.clear();
}

void TPlanCache::Deallocated() {
  prepared_ -= static_cast<int>(retired_.size());
  retired_.clear();
}

void TPlanCache::Clear() {
  entries_.clear();
  retired_.clear();
  prepared_ = 0;
}

void SetStatementReuse(bool on) { g_reuse.storeRelaxed(on ? 1 : 0); }
bool StatementReuse() { return g_reuse.loadRelaxed() != 0; }

}  // namespace ado::pg
