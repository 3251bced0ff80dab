/*
 * Checks the program's text, ini-file, number, message-box and application helpers by comparing
 * their results with fixed expected values, many of them in tables of cases. The ini tests work on
 * files in temporary directories and compare raw bytes wherever what gets written matters. The
 * decimal separator, the message-box handler and the screen cursor outlive a single call, so a
 * test that changes one puts it back before it ends. Tests of the real message box start a timer
 * first, because the call blocks until the timer's callback, run by the box's own event loop,
 * presses a button. They therefore need a running QApplication.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/Cp852.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberFormat.h"
#include "platform/Win1250.h"

namespace {

// --- Windows-1250 ----------------------------------------------------------

TEST(Win1250, EveryByteSurvivesARoundTrip) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The size check pins one character per byte. Without it, a decoder that dropped or merged bytes
  // would show up only as a confusing mismatch in the comparison below.
  const QString text = FromWin1250(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToWin1250(text), all);
}

TEST(Cp852, PolishLettersBothWays) {
  const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  // The bytes stand in the same order as the letters above, so the first, A5, is ą and the last,
  // BD, is Ż.
  const QByteArray bytes("\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD");
  EXPECT_EQ(FromCp852(bytes), letters);
  EXPECT_EQ(ToCp852(letters), bytes);
  // The euro sign has no place in code page 852. It becomes a question mark, so the length stays
  // the same and no error is raised.
  EXPECT_EQ(ToCp852(QStringLiteral("A€")), QByteArray("A?"));
}

TEST(Win1250, PolishLettersAndUndefinedBytes) {
  const QString letters = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  const QByteArray bytes("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF");
  EXPECT_EQ(ToWin1250(letters), bytes);
  EXPECT_EQ(FromWin1250(bytes), letters);
  // Windows-1250 leaves these five bytes undefined. They decode to the character of the same
  // number, 0x81 to U+0081 for example, which is what lets the round trip above give them back.
  for (unsigned char b : {0x81, 0x83, 0x88, 0x90, 0x98})
    EXPECT_EQ(FromWin1250(QByteArray(1, static_cast<char>(b))).at(0).unicode(), b);
  EXPECT_EQ(FromWin1250(QByteArray("\x80\xFF")), QStringLiteral("€˙"));
  // A Cyrillic letter is outside the code page, and its neighbours must come through untouched
  // around the question mark.
  EXPECT_EQ(ToWin1250(QStringLiteral("a\u0416b")), QByteArray("a?b"));
}

TEST(Win1250, CaseMappingKnowsPolishAndKeepsLength) {
  EXPECT_EQ(UpperWin1250(QStringLiteral("zażółć gęślą jaźń")), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
  EXPECT_EQ(LowerWin1250(QStringLiteral("ZAŻÓŁĆ GĘŚLĄ JAŹŃ 12")), QStringLiteral("zażółć gęślą jaźń 12"));
  // No single upper-case form inside the code page: the letter stays.
  EXPECT_EQ(UpperWin1250(QStringLiteral("ßµ")), QStringLiteral("ßµ"));
}

// --- ini files --------------------------------------------------------------

struct IniCase {
  const char* name;
  // Null and empty differ here: a default-constructed QByteArray means the file is not created at
  // all, while an empty but non-null one would create an empty file.
  QByteArray content;  // null: no file
  QString section, key, def;
  QString expected;
};

// Adds nothing of its own; it only ties the IniCase parameter type to the test and the table of
// cases below.
class IniRead : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniRead, ReadsString) {
  const IniCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.ini"));
  // The braces matter: f is closed, and its buffer flushed, at the end of this block, before
  // TIniFile reads the path.
  if (!c.content.isNull()) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
  }
  EXPECT_EQ(TIniFile(path).ReadString(c.section, c.key, c.def), c.expected);
}

// Mixes CRLF, a lone LF after [Other] and a lone CR after x, and the reader must take each as a
// line end. The d of DBName's value is written \x64 because a plain d straight after \xF3 would be
// read as another hex digit of that escape.
const QByteArray kIni("; comment\r\n[DATABASE]\r\nServer = srv1 \r\nDBName=\xB3\xF3\x64\xBC\r\n\r\n[Other]\nServer=x\rEmpty=\r\n");

// The name of each case becomes part of the test's name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(IniCase{"missingFile", QByteArray(), "DATABASE", "Server", "def", "def"},
                      IniCase{"trimmed", kIni, "DATABASE", "Server", "def", "srv1"},
                      IniCase{"caseInsensitive", kIni, "database", "SERVER", "def", "srv1"},
                      IniCase{"win1250", kIni, "DATABASE", "DBName", "", QStringLiteral("łódĽ")},
                      IniCase{"otherSectionLoneLf", kIni, "Other", "Server", "", "x"},
                      IniCase{"emptyValueIsNoDefault", kIni, "Other", "Empty", "def", ""},
                      IniCase{"missingKey", kIni, "DATABASE", "Activate", "d", "d"},
                      IniCase{"missingSection", kIni, "Konwerter", "Server", "d", "d"},
                      IniCase{"keyBeforeAnySection", QByteArray("Server=a\r\n[S]\r\n"), "S", "Server", "d", "d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ReadIntegerFallsBackOnNonNumbers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.ini"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Spaces around a number are dropped, so A gives 12. A trailing letter, an empty value, the 0x
  // form and the absent key F all give the default 7. ReadString differs for an empty value, which
  // it returns as it is.
  f.write("[K]\r\nA= 12 \r\nB=-3\r\nC=12x\r\nD=\r\nE=0x10\r\n");
  f.close();
  TIniFile ini(path);
  struct {
    const char* key;
    int expected;
  } cases[] = {{"A", 12}, {"B", -3}, {"C", 7}, {"D", 7}, {"E", 7}, {"F", 7}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("K", c.key, 7), c.expected) << c.key;
}

// Gives an empty array when the file can't be opened, so a missing file fails the byte comparison
// in the caller.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniFile, WritingKeepsEveryOtherLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rovel.ini"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("; kept\r\n[Konwerter]\r\nSekwencjaVAT = ABCDEFGH\r\n  Odd line\r\n\r\n[Inne]\r\nX=1\r\n");
  f.close();

  TIniFile ini(path);
  // Section and key are matched without letter case. The section header keeps its old spelling,
  // but the key's line is rewritten whole: it takes the caller's spelling and loses the spaces
  // around the equals sign.
  ini.WriteString("konwerter", "SEKWENCJAVAT", "HABCDEFG");
  // A new key goes after the last non-blank line of its section, here below the odd line, so the
  // blank line before [Inne] still separates the two sections.
  ini.WriteInteger("Konwerter", "RyczaltIndex", -1);
  // An unknown section is added at the end of the file, and its value is stored in Windows-1250.
  ini.WriteString("Nowa", "Klucz", QStringLiteral("żółw"));
  EXPECT_EQ(readAll(path),
            QByteArray("; kept\r\n[Konwerter]\r\nSEKWENCJAVAT=HABCDEFG\r\n  Odd line\r\nRyczaltIndex=-1\r\n\r\n"
                       "[Inne]\r\nX=1\r\n[Nowa]\r\nKlucz=\xBF\xF3\xB3w\r\n"));
  // Read through the same object that wrote, so its own changes must be visible to it at once.
  EXPECT_EQ(ini.ReadInteger("Konwerter", "RyczaltIndex", 0), -1);
  EXPECT_EQ(ini.ReadString("NOWA", "klucz", ""), QStringLiteral("żółw"));
}

TEST(IniFile, WritingCreatesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("new.ini"));
  TIniFile(path).WriteString("DATABASE", "Server", "s");
  EXPECT_EQ(readAll(path), QByteArray("[DATABASE]\r\nServer=s\r\n"));
}

TEST(IniFile, UnwritableFileRaises) {
  QTemporaryDir dir;
  // The parent directories don't exist. Writing creates a missing file but not a missing
  // directory, so the failure must reach the caller as an Exception.
  EXPECT_THROW(TIniFile(dir.filePath("missing/dir/a.ini")).WriteString("S", "K", "V"), Exception);
}

// --- numbers ----------------------------------------------------------------

class SeparatorGuard {
public:
  // Remembers the separator on construction and restores it in the destructor, so a test that
  // leaves early through a failed assertion or an exception still doesn't change the numbers of
  // later tests.
  SeparatorGuard() : saved_(DecimalSeparator()) {}
  ~SeparatorGuard() { SetDecimalSeparator(saved_); }

private:
  QChar saved_;
};

TEST(NumberFormat, FloatToStrGeneralForm) {
  SeparatorGuard guard;
  SetDecimalSeparator(QLatin1Char('.'));
  // Values are rounded to 15 significant digits, which turns 0.1 + 0.2 into 0.3. The plain form
  // holds up to 999999999999999 and down to 0.00001; 1E15 and 1E-6 are the first to take an
  // exponent, written without a plus sign or leading zeros.
  struct {
    double value;
    const char* expected;
  } cases[] = {
      {122.0, "122"},        {2.5, "2.5"},
      {-0.5, "-0.5"},        {0.0, "0"},
      {0.1 + 0.2, "0.3"},    {123.45, "123.45"},
      {1e20, "1E20"},        {1.5e-7, "1.5E-7"},
      {1e15, "1E15"},        {999999999999999.0, "999999999999999"},
      {0.00001, "0.00001"},  {0.000001, "1E-6"},
      {-1234.5e-9, "-1.2345E-6"}, {100000.0, "100000"},
      {1.0 / 3.0, "0.333333333333333"}, {9999999999999999.0, "1E16"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.expected;

  SetDecimalSeparator(QLatin1Char(','));
  EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2,5"));
  EXPECT_EQ(FloatToStr(1.5e-7), QStringLiteral("1,5E-7"));
}

TEST(NumberFormat, StrToFloatUnderTheSeparator) {
  SeparatorGuard guard;
  struct {
    char separator;
    const char* text;
    bool ok;
    // Not looked at when ok is false.
    double value;
  } cases[] = {
      {'.', "123.45", true, 123.45},   {'.', "      123.45", true, 123.45},
      {'.', " -0.5 ", true, -0.5},     {'.', "+7", true, 7},
      {'.', "1E3", true, 1000},        {'.', "2.5e-2", true, 0.025},
      {'.', ".5", true, 0.5},          {'.', "5.", true, 5},
      {'.', "1,5", false, 0},          {',', "1,5", true, 1.5},
      {',', "1.5", false, 0},          {'.', "", false, 0},
      {'.', "            ", false, 0}, {'.', "- 5", false, 0},
      {'.', "1.2.3", false, 0},        {'.', "1E", false, 0},
      {'.', ".", false, 0},            {'.', "12a", false, 0},
      {'.', "1 000", false, 0},        {'.', "1E999", false, 0},
  };
  for (const auto& c : cases) {
    // Set anew for each row, since the same text can be valid under one separator and refused
    // under the other, as 1,5 is. Spaces are accepted around the number but not inside it, and
    // 1E999 must raise instead of giving infinity.
    SetDecimalSeparator(QLatin1Char(c.separator));
    if (c.ok) {
      EXPECT_DOUBLE_EQ(StrToFloat(QString::fromLatin1(c.text)), c.value) << c.text;
    } else {
      EXPECT_THROW(StrToFloat(QString::fromLatin1(c.text)), EConvertError) << c.text;
    }
  }
}

TEST(NumberFormat, ConversionErrorNamesTheText) {
  SeparatorGuard guard;
  SetDecimalSeparator(QLatin1Char('.'));
  try {
    StrToFloat(QStringLiteral("1,5"));
    // Reached only if nothing was thrown; without it the test would pass when the text is
    // accepted.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'1,5' is not a valid floating point value"));
  }
}

// --- message boxes and application ----------------------------------------

TEST(MessageBox, HandlerTakesOverAndIsRestored) {
  QString seen;
  // The handler holds seen by reference, so the previous one must be back in place before this
  // test returns.
  MessageBoxHandler previous = SetMessageBoxHandler([&](const QString& text, const QString& caption, int flags) {
    seen = caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
    return mb::IDNO;
  });
  EXPECT_EQ(MessageBox(QStringLiteral("Tekst"), QStringLiteral("Uwaga !"), mb::YESNO | mb::ICONQUESTION), mb::IDNO);
  // 36 is both flags together, 4 for Yes/No and 32 for the question icon as in the Windows API.
  // The handler gets them unsplit.
  EXPECT_EQ(seen, QStringLiteral("Uwaga !|Tekst|36"));
  SetMessageBoxHandler(previous);
}

TEST(MessageBox, RealBoxShowsMarkupAsWrittenAndAnswersThePressedButton) {
  MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
  const QString text = QStringLiteral("Plik <img src=\"/etc/x.png\"><b>a</b>.rvm nie istnieje.");
  QString shown;
  // Starts as something other than the expected PlainText, so the check at the end can't pass
  // unless the label was really read.
  Qt::TextFormat format = Qt::AutoText;
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // This is the object name Qt itself gives the text label inside a QMessageBox.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    shown = label->text();
    format = label->textFormat();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(MessageBox(text, QStringLiteral("Uwaga"), mb::YESNO | mb::ICONEXCLAMATION), mb::IDNO);
  EXPECT_EQ(shown, text);
  EXPECT_EQ(format, Qt::PlainText);
  SetMessageBoxHandler(previous);
}

// Esc, or the window system's close, answers a box that has a way out
// (Cancel, or its only button) with it; a Yes/No box has none, and waits for
// an answer.
TEST(MessageBox, EscapeAnswersOnlyABoxWithAWayOut) {
  MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
  struct Case {
    const char* name;
    int flags;
    int onEscape;  // 0: the box stays open
  } cases[] = {
      {"Yes/No", mb::YESNO | mb::ICONQUESTION, 0},
      {"Yes/No/Cancel", mb::YESNOCANCEL | mb::ICONQUESTION, mb::IDCANCEL},
      {"OK/Cancel", mb::OKCANCEL | mb::ICONSTOP, mb::IDCANCEL},
      {"OK", mb::OK | mb::ICONEXCLAMATION, mb::IDOK},
  };
  for (const bool closeBox : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(closeBox ? "close" : "Esc");
      SCOPED_TRACE(c.name);
      bool openAfterEscape = false;
      QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (closeBox) {
          // Sent to the native window's handle, not to the widget, to take the path of a close
          // coming from the window system.
          QCloseEvent close;
          QCoreApplication::sendEvent(box->windowHandle(), &close);
        } else {
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
        }
        // Lets whatever the key or the close set off take effect before the box's visibility is
        // read.
        QApplication::processEvents();
        openAfterEscape = box->isVisible();
        // A box that ignored the escape would block the test for good, so Yes is pressed to end
        // it. The Yes/No case therefore expects IDYES, with openAfterEscape true, while OK/Cancel
        // expects IDCANCEL and a closed box.
        if (openAfterEscape) box->button(QMessageBox::Yes)->click();
      });
      const int answer = MessageBox(QStringLiteral("Czy kontynuować?"), QStringLiteral("Uwaga"), c.flags);
      EXPECT_EQ(openAfterEscape, c.onEscape == 0);
      EXPECT_EQ(answer, c.onEscape == 0 ? mb::IDYES : c.onEscape);
    }
  SetMessageBoxHandler(previous);
}

// Lines longer than the box may grow wrap, instead of running past its edge.
TEST(MessageBox, LongLinesWrapInsideTheBox) {
  MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
  const QString line = QStringLiteral(
      "Program nie otrzymuje informacji czy importowany dokument jest fakturą MP. Informacja ta jest niezbędna dla "
      "prawidłowego wyglądu rejestrów VAT oraz wyliczenia podatku VAT.");
  // Both stay false if the callback never gets to measure the label, which fails the test.
  bool inside = false, tallEnough = false;
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    inside = label->geometry().right() < box->width();
    // A wrapped label needs more height as it gets narrower. Comparing with the height for its
    // actual width catches text cut off at the bottom, which the check of the right edge would
    // miss.
    tallEnough = label->height() >= label->heightForWidth(label->width());
    // Setting this variable to a file name saves a picture of the box for looking at by eye; the
    // result of the test doesn't depend on it.
    if (!qEnvironmentVariableIsEmpty("LEDGER_BOX_PICTURE")) box->grab().save(qEnvironmentVariable("LEDGER_BOX_PICTURE"));
    box->button(QMessageBox::Ok)->click();
  });
  MessageBox(line + QStringLiteral("\n") + line, QStringLiteral("Uwaga !"), mb::OK | mb::ICONEXCLAMATION);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(tallEnough);
  SetMessageBoxHandler(previous);
}

TEST(Application, CursorAndExeName) {
  EXPECT_EQ(ScreenCursor(), cursor::Default);
  SetScreenCursor(cursor::HourGlass);
  EXPECT_EQ(ScreenCursor(), cursor::HourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetScreenCursor(cursor::Default);
  // Going back to the default must remove Qt's override cursor, not put an arrow on top of it, or
  // widgets could not show cursors of their own.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // On Linux /proc/self/exe links to the running program, which gives an expected path that
  // doesn't come from the code under test.
  EXPECT_EQ(ApplicationExeName(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
  ProcessMessages();
}

}  // namespace
