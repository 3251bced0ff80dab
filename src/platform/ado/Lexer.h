#pragma once
// Tokens of a Transact-SQL text. Whitespace and comments are kept as the
// leading trivia of the token that follows them, so that joining the tokens
// gives the text back unchanged. Tokens are views into the text, which must
// outlive them; a rewritten token views text that its rewriter keeps.
#include <QString>
#include <vector>

namespace ado::sql {

enum class Kind {
  Word,        // identifier or keyword
  QuotedName,  // "name" or [name]
  String,      // 'text' or N'text'
  Number,
  Variable,    // @name, @@name
  Punct,       // operators and punctuation; "::" is one token
  End,         // carries the trailing trivia only
};

struct Token {
  Kind kind;
  QStringView text;
  QStringView lead;  // whitespace and comments before the token

  bool is(Kind k, QLatin1StringView word) const {
    return kind == k && text.size() == word.size() && text.compare(word, Qt::CaseInsensitive) == 0;
  }
  bool isWord(QLatin1StringView word) const { return is(Kind::Word, word); }
  bool isPunct(QLatin1StringView p) const { return kind == Kind::Punct && text.size() == p.size() && text == p; }
};

// The last token is always Kind::End.
std::vector<Token> Tokenize(const QString& text);
QString Join(const std::vector<Token>& tokens, size_t from = 0, size_t to = size_t(-1));

}  // namespace ado::sql
