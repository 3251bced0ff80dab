// The wizard's settings: the data directory from the administration library,
// the ini files of the data directory, the warning about a missing default
// database and the command line with its automatic advance.
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "Guard.h"
#include "Main.h"
#include "core/Data.h"
#include "platform/IniFile.h"
#include "platform/Library.h"
#include "platform/MessageBox.h"
#include "platform/Win1250.h"

using namespace Qt::StringLiterals;

QString DataPath;

namespace {

const QString kDatabase = u"DATABASE"_s;
const QString kWarningCaption = u"ZQ-Rovel Ostrzeżenie"_s;

using GetDataPathFn = int (*)(int, int, char*);

}  // namespace

QString DataFileName(const QString& name) {
  return DataPath.isEmpty() ? QString() : DataPath + u'/' + name;
}

QString ReadDataIniString(const QString& file, const QString& section, const QString& key, const QString& def) {
  const QString name = DataFileName(file);
  return name.isEmpty() ? def : TIniFile(name).ReadString(section, key, def);
}

int ReadDataIniInteger(const QString& file, const QString& section, const QString& key, int def) {
  const QString name = DataFileName(file);
  return name.isEmpty() ? def : TIniFile(name).ReadInteger(section, key, def);
}

void TFMain::LoadDataDirectory() {
  TSharedLibrary library(u"OskanoAdmin"_s, GetAppDir());
  auto getDataPath = reinterpret_cast<GetDataPathFn>(library.Resolve("GetDataPath"));
  if (!getDataPath) return;
  std::fill(std::begin(DataPathBuffer), std::end(DataPathBuffer), '\0');
  getDataPath(2, 2, DataPathBuffer);
  library.Free();
  // The library is not trusted to end the text inside the buffer.
  qsizetype length = 0;
  while (length < qsizetype(sizeof DataPathBuffer) - 1 && DataPathBuffer[length] != '\0') ++length;
  DataPath = FromWin1250(DataPathBuffer, length);
  while (DataPath.size() > 1 && DataPath.endsWith(u'/')) DataPath.chop(1);
  if (!DataPath.isEmpty())
    CopyFileNoOverwrite(GetAppDir() + u"/Szablony/rovel.ini"_s, DataFileName(u"rovel.ini"_s));
}

void TFMain::FormCreate() {
  PageControl->setCurrentIndex(0);
  ESerwer->setText(ReadDataIniString(u"Admin_init.ini"_s, kDatabase, u"Server"_s, QString()));
}

void TFMain::FormShow() {
  const int activate = ReadDataIniInteger(u"Admin_init.ini"_s, kDatabase, u"Activate"_s, 0);
  const QString file = activate != 0 ? u"Admin_init.ini"_s : u"Login.ini"_s;
  ESerwer->setText(ReadDataIniString(file, kDatabase, u"Server"_s, QString()));
  DefaultDatabase = ReadDataIniString(file, kDatabase, u"DBName"_s, QString());

  if (DefaultDatabase.isEmpty()) {
    const QFileInfo administrator(QDir::current().filePath(u"Administrator.exe"_s));
    if (!administrator.isFile()) {
      MessageBox(u"ZQ-Rovel dla Windows wykrył brak domyślnej bazy danych\r\noraz brak programu \"Administrator "
                 "programu ZQ-Rovel\" na tym kompuerze.\r\nZainstaluj \"Administratora programu ZQ-Rovel\" baz "
                 "danych lub\r\nbezpośrednio wprowadź bazę danych z którą chcesz pracować."_s,
                 kWarningCaption, mb::OK | mb::ICONEXCLAMATION);
    } else if (MessageBox(u"ZQ-Rovel dla Windows wykrył brak domyślnej bazy danych.\r\n\r\nUWAGA !\r\n"
                          "\"Administrator programu ZQ-Rovel\" przeprowadza proces instalacji\r\nbazy danych i "
                          "przygotowuje program ZQ-Rovel dla Windowsdo pracy.\r\n\r\nCzy chcesz uruchomić "
                          "\"Administratora programu ZQ-Rovel\" ?"_s,
                          kWarningCaption, mb::YESNO | mb::ICONEXCLAMATION) == mb::IDYES) {
      // The very file that was found, by its full path and without a shell;
      // detached, since the wizard ends at once.
      if (QProcess::startDetached(administrator.absoluteFilePath(), {}, administrator.absolutePath())) {
        // The wizard closes without going on, and the main window, which
        // waits for it, ends the program.
        QDialog::reject();
        return;
      }
      // Ending without the administration program would leave the user with
      // nothing: say so, and the wizard goes on as after No.
      MessageBox(u"Nie można uruchomić programu \"Administrator.exe\"."_s, ApplicationTitle(),
                 mb::OK | mb::ICONSTOP);
    }
  }

  if (CommandLine.isEmpty()) return;
  bool isNumber = false;
  const int company = CommandLine.value(0).toInt(&isNumber, 10);
  CompanyIdParam = isNumber ? company : 0;
  DataM->ConnectionStringParam = CommandLine.value(2);
  if (DataM->ConnectionStringParam.isEmpty()) {
    DataM->UseGivenConnectionString = false;
  } else {
    DataM->UseGivenConnectionString = true;
    DataM->ConnectionStringParam.replace(u'\'', u'"');
  }
  for (int i = 0; i < 3; ++i) BNextClick();
}

void TFMain::FormDestroy() { SaveRateSettings(); }

void TFMain::RememberDatabase(const QString& server, const QString& database) {
  // Without a data directory nothing is remembered, rather than writing ini
  // files at the root of the file system.
  const QString name = DataFileName(u"Admin_init.ini"_s);
  if (name.isEmpty()) return;
  TIniFile ini(name);
  ini.WriteString(kDatabase, u"Server"_s, server);
  ini.WriteString(kDatabase, u"DBName"_s, database);
  ini.WriteString(kDatabase, u"Activate"_s, u"1"_s);
}
