/*
 * Checks how single fields are cut from a record and turned into text, dates and numbers, and how
 * links are looked up by firm. Each row of the table names a reader, a record and a position
 * counted from 1, and one test body runs them all. A converter is built for each row, while the
 * decimal separator is global and is set before the read and reset afterwards. Text and amounts
 * that cannot be read raise an error; dates and integers give a substitute value instead.
 */
#include <QVariant>
#include <gtest/gtest.h>

#include "fixtures/FakeHost.h"
#include "platform/Errors.h"
#include "platform/NumberFormat.h"
#include "ScriptedConverter.h"

namespace {

struct ReaderCase {
  const char* name;
  char reader;  // S GetString, D GetDate, I GetInt, F GetFloat
  QString record;
  int pos, len;
  QVariant expected;  // invalid: the reader raises
  char separator = '.';
  QString box;  // the invalid-date box text, empty when none is shown
};

// Without this, the test library would print a failing case as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// 676 letters, a blank and a z make 678 characters. Two characters from 677 give " z", trimmed to
// "z"; two from 678 would need a character 679 and raise.
QString record678() { return QString(676, QLatin1Char('a')) + QStringLiteral(" z"); }

class Readers : public ::testing::TestWithParam<ReaderCase> {
protected:
  void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }
  FakeHost host;
};

TEST_P(Readers, ReadField) {
  const ReaderCase& c = GetParam();
  ScriptedConverter conv(486);
  conv.Record = c.record;
  SetDecimalSeparator(QLatin1Char(c.separator));

  // Only the text and amount branches look for an invalid expected value, since the other two
  // readers are never expected to raise.
  switch (c.reader) {
    case 'S':
      if (!c.expected.isValid())
        EXPECT_THROW(conv.GetString(c.pos, c.len), ERangeError);
      else
        EXPECT_EQ(conv.GetString(c.pos, c.len), c.expected.toString());
      break;
    case 'D':
      EXPECT_EQ(conv.GetDate(c.pos), c.expected.toDate());
      break;
    case 'I':
      EXPECT_EQ(conv.GetInt(c.pos, c.len), c.expected.toInt());
      break;
    case 'F':
      if (!c.expected.isValid())
        EXPECT_THROW(conv.GetFloat(c.pos, c.len), EConvertError);
      else
        EXPECT_DOUBLE_EQ(conv.GetFloat(c.pos, c.len), c.expected.toDouble());
      break;
  }
  // Checked for each reader, so a message box shown by a row that expects none also fails.
  if (c.box.isEmpty()) {
    EXPECT_TRUE(host.boxes.empty());
  } else {
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, c.box);
    EXPECT_EQ(host.boxes[0].caption, QStringLiteral("Uwaga !"));
    EXPECT_EQ(host.boxes[0].flags, 0);
  }
}

// Eight blanks, or a position beyond the record, read as the first date without a message. Text
// that is no date gives the second, and its box quotes the characters read.
const QDate kBlank(1899, 12, 31), kInvalid(1900, 1, 1);
// A default QVariant is invalid, which marks a row whose reader must raise.
const QVariant kRaises;

INSTANTIATE_TEST_SUITE_P(
    Cases, Readers,
    ::testing::Values(
        ReaderCase{"stringBlanksAroundZero", 'S', "x  0  y", 2, 5, QString()},
        ReaderCase{"stringLengthZero", 'S', "abc", 2, 0, QString()},
        ReaderCase{"stringDoubleZero", 'S', " 00 ", 1, 4, QStringLiteral("00")},
        ReaderCase{"stringApostrophe", 'S', "O'Neil  ", 1, 8, QStringLiteral("O`Neil")},
        ReaderCase{"stringControlsTrimmed", 'S', QStringLiteral("\t\u0001Ab c\u001F\r\n"), 1, 9, QStringLiteral("Ab c")},
        ReaderCase{"stringCodePageKept", 'S', QStringLiteral("\u00A0Łódź\u0081"), 1, 6, QStringLiteral("\u00A0Łódź\u0081")},
        ReaderCase{"stringLastTwoOf678", 'S', record678(), 677, 2, QStringLiteral("z")},
        ReaderCase{"stringPast678Raises", 'S', record678(), 678, 2, kRaises},
        ReaderCase{"stringBeforeStartRaises", 'S', "abc", 0, 2, kRaises},
        ReaderCase{"dateBlank", 'D', "        ", 1, 8, kBlank},
        ReaderCase{"dateZeros", 'D', "00000000", 1, 8, kInvalid, '.', QStringLiteral("Nieprawidłowa data :'00000000'")},
        ReaderCase{"date29Feb2023", 'D', "x20230229", 2, 8, kInvalid, '.', QStringLiteral("Nieprawidłowa data :'20230229'")},
        ReaderCase{"date29Feb2024", 'D', "x20240229", 2, 8, QDate(2024, 2, 29)},
        ReaderCase{"datePartsWithLeadingBlanks", 'D', "2024 1 5", 1, 8, QDate(2024, 1, 5)},
        ReaderCase{"dateMonth13", 'D', "20241301", 1, 8, kInvalid, '.', QStringLiteral("Nieprawidłowa data :'20241301'")},
        ReaderCase{"dateLetters", 'D', "2024ab01xyz", 1, 8, kInvalid, '.', QStringLiteral("Nieprawidłowa data :'2024ab01'")},
        ReaderCase{"dateCutShort", 'D', "abc2024", 4, 8, kInvalid, '.', QStringLiteral("Nieprawidłowa data :'2024'")},
        ReaderCase{"dateBeyondRecord", 'D', "20240101", 20, 8, kBlank},
        ReaderCase{"intBlanksAround", 'I', " 12 ", 1, 4, 12},
        ReaderCase{"intTrailingLetter", 'I', "12a", 1, 3, 0},
        ReaderCase{"intBlanks", 'I', "    ", 1, 4, 0},
        ReaderCase{"intNegative", 'I', " -7", 1, 3, -7},
        ReaderCase{"intCutShort", 'I', "xx 12", 3, 10, 12},
        ReaderCase{"intBeyondRecord", 'I', "12", 5, 2, 0},
        ReaderCase{"intOverflow", 'I', "99999999999", 1, 11, 0},
        ReaderCase{"floatPoint", 'F', "      123.45", 1, 12, 123.45},
        ReaderCase{"floatPointUnderComma", 'F', "      123.45", 1, 12, 123.45, ','},
        ReaderCase{"floatNegative", 'F', "  -0.50     ", 1, 12, -0.5},
        ReaderCase{"floatBlanksRaise", 'F', "            ", 1, 12, kRaises},
        ReaderCase{"floatCommaUnderPointRaises", 'F', "         1,5", 1, 12, kRaises},
        ReaderCase{"floatSecondPointRaises", 'F', "1.2.3", 1, 5, kRaises, ','},
        ReaderCase{"floatBeyondRecordRaises", 'F', "1.5", 10, 12, kRaises}),
    [](const auto& info) { return std::string(info.param.name); });

// The search goes in list order and needs both the firm and the exact key. For firm 7 the key 12
// skips the entry of firm 8 and stops at 101, before 102. The stored key "13 " does not match
// "13", as blanks are not trimmed, and a miss gives "-1".
TEST(FindLink, FirstMatchOfTheFirmWins) {
  ScriptedConverter conv(486, QStringLiteral("kx"), 7);
  EXPECT_EQ(conv.FindLink(QStringLiteral("12")), QStringLiteral("-1"));
  conv.Links.push_back(std::make_unique<TLink>(8, "12", "900"));
  conv.Links.push_back(std::make_unique<TLink>(7, "12", "101"));
  conv.Links.push_back(std::make_unique<TLink>(7, "12", "102"));
  conv.Links.push_back(std::make_unique<TLink>(7, "13 ", "103"));
  EXPECT_EQ(conv.FindLink(QStringLiteral("12")), QStringLiteral("101"));
  EXPECT_EQ(conv.FindLink(QStringLiteral("13")), QStringLiteral("-1"));
  EXPECT_EQ(conv.FindLink(QStringLiteral("14")), QStringLiteral("-1"));
  // The firm is read at each call, so the same list now yields 900.
  conv.FirmID = 8;
  EXPECT_EQ(conv.FindLink(QStringLiteral("12")), QStringLiteral("900"));
}

}  // namespace
