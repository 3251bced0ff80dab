// Each import takes its two continue flags from the advanced options, whatever
// an earlier import or answer left in them.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "LedgerSession.h"
#include "fixtures/EntryFileWriter.h"
#include "import/Convert.h"
#include "import/ImportRun.h"

namespace {

EntryRecord BadAmount(int key) {
  EntryRecord r(0);
  r.SetInt("key", key).Set("docNumber", QStringLiteral("ZLE/%1").arg(key)).Raw(225, QStringLiteral("        x.xx"));
  return r;
}

TEST(ImportRunOptions, ContinueFlagsArePresetFromTheAdvancedOptionsAtEveryImport) {
  struct Case {
    const char* what;
    bool fileError;  // a missing file, else a file of records that cannot be read
    bool option;     // the advanced option
    bool leftOver;   // what the flag held before the import
    size_t questions;
  };
  const Case cases[] = {
      {"missing file, option off, flag left set", true, false, true, 1},
      {"missing file, option on, flag left clear", true, true, false, 0},
      {"bad records, option off, flag left set", false, false, true, 2},
      {"bad records, option on, flag left clear", false, true, false, 0},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LedgerSession s(QStringLiteral("runoptions"));
    ASSERT_TRUE(s.connected);
    QString path = dir.filePath(QStringLiteral("brak.rvm"));
    if (c.fileError) {
      s.host.advanced.FKontynuujPlik = c.option;
      ContinueOnFileError = c.leftOver;
      ContinueOnConversionError = false;
    } else {
      path = dir.filePath(QStringLiteral("zle.rvm"));
      ASSERT_TRUE(WriteFileBytes(path, BuildEntryFile({BadAmount(1), BadAmount(2)})));
      s.host.advanced.FKontynuujKonwersja = c.option;
      ContinueOnConversionError = c.leftOver;
      ContinueOnFileError = false;
    }
    s.host.entryFilePath = path;
    RunEntryImport(LedgerSession::kCompany, path);
    EXPECT_EQ(s.host.questions.size(), c.questions) << s.host.ReportText().toStdString();
    EXPECT_EQ(c.fileError ? ContinueOnFileError : ContinueOnConversionError, c.option);
  }
  ContinueOnConversionError = false;
  ContinueOnFileError = false;
}

}  // namespace
