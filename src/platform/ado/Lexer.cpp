/*
 * Cuts a Transact-SQL text into tokens in one pass from left to right, and puts ranges of tokens
 * back together. Each round first passes over whitespace and comments, which become the lead of
 * the next token, then picks a kind from the first character and finds where the token ends. Lead
 * and text meet without a gap, so joining the tokens restores the input. Malformed input raises no
 * error: an open quote or block comment runs to the end of the text.
 */
#include "platform/ado/Lexer.h"

namespace ado::sql {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'#'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@'; }

// Index just past a quoted run that starts at i with `open` and ends with
// `close`; a doubled closing character stands for itself.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar close) {
  const qsizetype n = s.size();
  ++i;
  while (i < n) {
    if (s[i] == close) {
      // In 'it''s' the middle pair is stepped over as one, so the run ends at the last quote.
      if (i + 1 < n && s[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return n;
}

// Index just past the whitespace and comments that start at i.
qsizetype skipTrivia(const QString& s, qsizetype i) {
  const qsizetype n = s.size();
  while (i < n) {
    QChar c = s[i];
    if (c.isSpace()) {
      ++i;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      // Transact-SQL block comments nest.
      int depth = 0;
      while (i < n) {
        if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
          ++depth;
          i += 2;
        } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
    } else {
      break;
    }
  }
  return i;
}

}  // namespace

std::vector<Token> Tokenize(const QString& s) {
  std::vector<Token> out;
  const qsizetype n = s.size();
  out.reserve(static_cast<size_t>(n / 4 + 2));
  qsizetype i = 0;
  while (true) {
    qsizetype t = skipTrivia(s, i);
    QStringView lead = QStringView(s).mid(i, t - i);
    i = t;
    if (i >= n) {
      // Pushed even for an empty text, so callers may index the first and last token unchecked.
      out.push_back({Kind::End, QStringView(), lead});
      break;
    }
    QChar c = s[i];
    qsizetype j = i + 1;
    Kind kind = Kind::Punct;
    // Must come before the word test, which would split N'x' into a word and a string.
    if ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'') {
      kind = Kind::String;
      j = skipQuoted(s, i + 1, u'\'');
    } else if (c == u'\'') {
      kind = Kind::String;
      j = skipQuoted(s, i, u'\'');
    } else if (c == u'"') {
      kind = Kind::QuotedName;
      j = skipQuoted(s, i, u'"');
    } else if (c == u'[') {
      kind = Kind::QuotedName;
      j = skipQuoted(s, i, u']');
    } else if (isWordStart(c)) {
      kind = Kind::Word;
      while (j < n && isWordChar(s[j])) ++j;
    } else if (c == u'@') {
      kind = Kind::Variable;
      while (j < n && (isWordChar(s[j]))) ++j;
    } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      kind = Kind::Number;
      while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
      // The exponent belongs to the number only when a digit follows: 1e-5 is one token, while
      // 1e+x gives 1, e, + and x.
      if (j < n && (s[j] == u'e' || s[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < n && s[k].isDigit()) {
          j = k;
          while (j < n && s[j].isDigit()) ++j;
        }
      }
    } else if (i + 1 < n) {
      const QChar d = s[i + 1];
      if ((c == u':' && d == u':') || (c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=') ||
          (c == u'!' && (d == u'=' || d == u'<' || d == u'>')) || (c == u'|' && d == u'|'))
        j = i + 2;
    }
    out.push_back({kind, QStringView(s).mid(i, j - i), lead});
    i = j;
  }
  return out;
}

QString Join(const std::vector<Token>& tokens, size_t from, size_t to) {
  QString out;
  to = std::min(to, tokens.size());
  for (size_t k = from; k < to; ++k) {
    out += tokens[k].lead;
    out += tokens[k].text;
  }
  return out;
}

}  // namespace ado::sql
