// Transact-SQL constructs that PostgreSQL lacks, rewritten on tokens. Only the
// forms the program sends are handled; anything else goes to the server as it
// is, so that the server's own error reaches the caller.
#include <QSet>

#include "platform/ado/Ado.h"
#include "platform/ado/Lexer.h"

namespace ado {

namespace {

using sql::Kind;
using sql::Token;

// Words that start a statement; any other word at the start of a batch is the
// name of a procedure to call.
const QSet<QString>& statementKeywords() {
  // Entries are lower case because rewriteStatement lowers the first word before the lookup. A
  // first word missing from this set is taken for a procedure name, so "foo 1" goes out as "select
  // * from foo(1)"; a statement kind the program starts to send must therefore be listed here.
  static const QSet<QString> words = {
      "select",   "insert",    "update",   "delete",    "merge",      "with",      "exec",     "execute",
      "kill",     "create",    "alter",    "drop",      "truncate",   "grant",     "revoke",   "deny",
      "begin",    "commit",    "rollback", "save",      "savepoint",  "release",   "set",      "declare",
      "if",       "while",     "return",   "print",     "raiserror",  "throw",     "use",      "goto",
      "break",    "continue",  "waitfor",  "dbcc",      "backup",     "restore",   "checkpoint", "bulk",
      "values",   "table",     "show",     "explain",   "analyze",    "vacuum",    "lock",     "comment",
      "copy",     "do",        "call",     "listen",    "notify",     "unlisten",  "prepare",  "deallocate",
      "start",    "end",       "reset",    "discard",   "fetch",      "close",     "open",     "move",
      "refresh",  "reindex",   "cluster",  "load",      "import",     "abort",     "go",       "shutdown",
      "reconfigure", "setuser", "readtext", "writetext", "updatetext", "open",     "security", "cursor",
  };
  return words;
}

// Compared, in lower case, with the first word inside the parentheses after "with". Other options
// written the same way, such as "with (fillfactor = 70)", are not in the set and stay in the
// statement.
const QSet<QString>& tableHints() {
  static const QSet<QString> words = {
      "nolock",    "readuncommitted", "readcommitted", "readcommittedlock", "repeatableread", "serializable",
      "holdlock",  "updlock",         "xlock",         "rowlock",           "paglock",        "tablock",
      "tablockx",  "nowait",          "readpast",      "index",             "forceseek",      "forcescan",
      "snapshot",  "noexpand",        "keepidentity",  "keepdefaults",      "ignore_constraints",
      "ignore_triggers",
  };
  return words;
}

// Kept much narrower than statementKeywords: only these words can end a row list in splitBatch
// without a semicolon.
bool isStarter(const Token& t) {
  return t.isWord(QLatin1StringView("select")) || t.isWord(QLatin1StringView("insert")) ||
         t.isWord(QLatin1StringView("update")) || t.isWord(QLatin1StringView("delete")) ||
         t.isWord(QLatin1StringView("exec")) || t.isWord(QLatin1StringView("execute"));
}

// Index of the parenthesis that closes the one at `open`, or tokens.size().
size_t matchingParen(const std::vector<Token>& v, size_t open) {
  // The token at `open` must itself be "(", so that depth rises to 1 first and returns to 0 at its
  // partner. In "(a(b)c)" the inner pair goes 2, 1 and only the last parenthesis gives 0.
  int depth = 0;
  for (size_t k = open; k < v.size(); ++k) {
    if (v[k].isPunct(QLatin1StringView("("))) ++depth;
    if (v[k].isPunct(QLatin1StringView(")")) && --depth == 0) return k;
  }
  return v.size();
}

// Statement ranges of a batch: split at top-level semicolons, and where a
// statement follows the row list of "insert ... values (...)", since
// Transact-SQL batches need no separator there.
std::vector<std::pair<size_t, size_t>> splitBatch(const std::vector<Token>& t) {
  std::vector<std::pair<size_t, size_t>> out;
  // The token list must end with the End token; an empty list would make this subtraction wrap
  // round.
  const size_t n = t.size() - 1;  // without End
  size_t begin = 0;
  int depth = 0;
  bool inValues = false;
  for (size_t k = 0; k < n; ++k) {
    const Token& tok = t[k];
    // Separators count only outside parentheses, so a subquery's "select" never starts a new
    // range.
    if (depth == 0) {
      if (tok.isPunct(QLatin1StringView(";"))) {
        out.emplace_back(begin, k);
        begin = k + 1;
        inValues = false;
        continue;
      }
      // In "insert into t values (1), (2) select 3" the flag set at "values" survives the
      // parentheses and the comma, and "select" right after ")" opens a second range. This token
      // belongs to the new statement, hence begin = k, where a semicolon is skipped with k + 1.
      if (inValues && k > begin && t[k - 1].isPunct(QLatin1StringView(")")) && isStarter(tok)) {
        out.emplace_back(begin, k);
        begin = k;
        inValues = false;
      } else if (tok.isWord(QLatin1StringView("values"))) {
        inValues = true;
      } else if (!tok.isPunct(QLatin1StringView("(")) && !tok.isPunct(QLatin1StringView(","))) {
        // Another word at the top level means the row list is over, so a later ")" followed by a
        // starter no longer splits.
        inValues = false;
      }
    }
    if (tok.isPunct(QLatin1StringView("("))) ++depth;
    // A stray closing parenthesis must not push depth below zero, or no later semicolon would be
    // seen as top-level.
    if (tok.isPunct(QLatin1StringView(")")) && depth > 0) --depth;
  }
  // The last range is added even when empty, as after a trailing semicolon; RewriteForPostgres
  // skips it.
  out.emplace_back(begin, n);
  return out;
}

// Edits are only marked in `drop` and `before` and applied in the final loop. The vector never
// changes size, so token indexes stay valid throughout and the rules can be applied independently.
QString rewriteStatement(std::vector<Token> v) {
  const size_t n = v.size();
  std::vector<bool> drop(n, false);
  std::vector<QString> before(n + 1);  // text put in front of token k (n: at the end)

  for (size_t k = 0; k < n; ++k) {
    Token& tok = v[k];
    if (tok.kind == Kind::Variable) {
      if (tok.text.compare(QLatin1StringView("@@spid"), Qt::CaseInsensitive) == 0)
        tok.text = u"pg_backend_pid()";
      else if (tok.text.compare(QLatin1StringView("@@identity"), Qt::CaseInsensitive) == 0)
        tok.text = u"lastval()";
    } else if (tok.isWord(QLatin1StringView("master")) && k + 3 < n && v[k + 1].isPunct(QLatin1StringView(".")) &&
               v[k + 2].isWord(QLatin1StringView("dbo")) && v[k + 3].isPunct(QLatin1StringView("."))) {
      // "dbo" takes over the spacing before "master", so " master.dbo.t" becomes " dbo.t".
      v[k + 2].lead = tok.lead;
      drop[k] = drop[k + 1] = true;
    } else if (tok.isWord(QLatin1StringView("with")) && k > 0 && k + 2 < n &&
               (v[k - 1].kind == Kind::Word || v[k - 1].kind == Kind::QuotedName) &&
               v[k + 1].isPunct(QLatin1StringView("(")) && v[k + 2].kind == Kind::Word &&
               tableHints().contains(v[k + 2].text.toString().toLower())) {
      // Only the first hint is checked, then the whole list goes: "t with (nolock, index(1))
      // where" becomes "t where". The word required before "with" keeps a common table expression
      // at the start of a statement out of this branch. If the list is never closed, everything to
      // the end is dropped.
      size_t close = matchingParen(v, k + 1);
      for (size_t j = k; j <= close && j < n; ++j) drop[j] = true;
      k = close;
    } else if (tok.isWord(QLatin1StringView("datediff")) && k + 3 < n && v[k + 1].isPunct(QLatin1StringView("(")) &&
               v[k + 2].kind == Kind::Word && v[k + 3].isPunct(QLatin1StringView(","))) {
      // The date part is a bare keyword in Transact-SQL; the stand-in's
      // function takes it as text.
      before[k + 2] += v[k + 2].lead.toString() + u'\'' + v[k + 2].text.toString() + u'\'';
      // The quoted word travels in `before`, with its spacing, and replaces the token:
      // "datediff(day, a, b)" becomes "datediff('day', a, b)".
      drop[k + 2] = true;
    } else if (tok.isWord(QLatin1StringView("select"))) {
      // Steps over "distinct" or "all", which stay in place: "select distinct top 5 x" becomes
      // "select distinct x limit 5".
      size_t p = k + 1;
      if (p < n && (v[p].isWord(QLatin1StringView("distinct")) || v[p].isWord(QLatin1StringView("all")))) ++p;
      if (p + 1 < n && v[p].isWord(QLatin1StringView("top"))) {
        // Index just past the count, which is a plain number or a parenthesised expression. With
        // another form of count the statement keeps its "top".
        size_t countEnd;
        if (v[p + 1].kind == Kind::Number)
          countEnd = p + 2;
        else if (v[p + 1].isPunct(QLatin1StringView("(")))
          countEnd = matchingParen(v, p + 1) + 1;
        else
          continue;
        // An unclosed parenthesis makes matchingParen return n, so countEnd is n + 1.
        if (countEnd > n) continue;
        QString count = sql::Join(v, p + 1, countEnd).trimmed();
        // The limit belongs at the end of this select, which for a subquery is the parenthesis
        // closing it. In "(select top 1 f(a) from t)" the call's ")" is met at depth 1 and passed,
        // the last one at depth 0, giving "(select f(a) from t limit 1)".
        size_t end = n;
        int depth = 0;
        for (size_t q = countEnd; q < n; ++q) {
          if (v[q].isPunct(QLatin1StringView("("))) ++depth;
          if (v[q].isPunct(QLatin1StringView(")")) && depth-- == 0) {
            end = q;
            break;
          }
        }
        for (size_t j = p; j < countEnd; ++j) drop[j] = true;
        before[end] += QStringLiteral(" limit ") + count;
      }
    }
  }

  // Procedure calls and "kill" at the start of the statement.
  if (n > 0 && v[0].kind == Kind::Word) {
    const QString first = v[0].text.toString().toLower();
    size_t nameStart = 0;
    if (first == QLatin1StringView("exec") || first == QLatin1StringView("execute")) {
      nameStart = 1;
    } else if (first == QLatin1StringView("kill")) {
      // "kill 57" becomes "select pg_terminate_backend(57)"; other forms go out as they are.
      // Setting nameStart to n keeps the call rewriting below from touching the statement.
      if (n == 2 && v[1].kind == Kind::Number) {
        v[0].text = u"select pg_terminate_backend";
        v[1].lead = QStringView();
        before[1] += QLatin1Char('(');
        before[n] += QLatin1Char(')');
      }
      nameStart = n;
    } else if (statementKeywords().contains(first)) {
      nameStart = n;
    }
    if (nameStart < n && (v[nameStart].kind == Kind::Word || v[nameStart].kind == Kind::QuotedName)) {
      // Takes in a dotted name two tokens at a time. For "dbo.p 1, 2" nameEnd is 3, the first
      // argument, and the result is "select * from dbo.p(1, 2)".
      size_t nameEnd = nameStart + 1;
      while (nameEnd + 1 < n && v[nameEnd].isPunct(QLatin1StringView(".")) &&
             (v[nameEnd + 1].kind == Kind::Word || v[nameEnd + 1].kind == Kind::QuotedName))
        nameEnd += 2;
      if (nameStart == 1) {
        drop[0] = true;
        v[1].lead = v[0].lead;
      }
      before[nameStart] += QStringLiteral("select * from ");
      v[nameStart].lead = QStringView();
      if (nameEnd < n) {
        v[nameEnd].lead = QStringView();
        before[nameEnd] += QLatin1Char('(');
        before[n] += QLatin1Char(')');
      } else {
        // A call without arguments still needs its parentheses: "exec p" becomes "select * from
        // p()".
        before[n] += QStringLiteral("()");
      }
    }
  }

  QString out;
  qsizetype length = 16;
  // Dropped tokens are counted too, so the sum is an upper bound and appending does not
  // reallocate.
  for (size_t k = 0; k < n; ++k) length += v[k].lead.size() + v[k].text.size() + before[k].size();
  out.reserve(length + before[n].size());
  for (size_t k = 0; k < n; ++k) {
    // Written even when token k itself is dropped; the datediff rule relies on this.
    out += before[k];
    if (!drop[k]) {
      out += v[k].lead;
      out += v[k].text;
    }
  }
  out += before[n];
  return out;
}

}  // namespace

QStringList RewriteForPostgres(const QString& tsql) {
  std::vector<Token> tokens = sql::Tokenize(tsql);
  QStringList out;
  for (auto [b, e] : splitBatch(tokens)) {
    // Doubled or trailing semicolons give empty ranges.
    if (b == e) continue;
    std::vector<Token> stmt(tokens.begin() + static_cast<qsizetype>(b), tokens.begin() + static_cast<qsizetype>(e));
    QString text = rewriteStatement(std::move(stmt));
    // Only the last range ends at the End token, whose lead is the text after the batch's last
    // token.
    if (e == tokens.size() - 1) text += tokens.back().lead;
    text = text.trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

}  // namespace ado
