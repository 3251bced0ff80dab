// Ending the database sessions that other running copies of the program hold:
// a copy is a client process announcing the program's name, and ending its
// sessions makes the server roll back what it had not committed.
#include "Main.h"
#include "core/Data.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

QString sqlText(const QString& value) { return u'\'' + QString(value).replace(u'\'', u"''"_s) + u'\''; }

// Only columns 0, 1 and 9 are read; the others keep the rows of one client
// process apart by database, blocking, waiting and age.
const QString kProcessList = uR"(select distinct p.hostprocess, DB_NAME( p.dbid), p.hostname,
  (select top 1 b.spid from master.dbo.sysprocesses b where b.blocked in
     (select s.spid from master.dbo.sysprocesses s where s.hostprocess = p.hostprocess and s.dbid = p.dbid)),
  (select top 1 w.spid from master.dbo.sysprocesses w
     where w.hostprocess = p.hostprocess and w.dbid = p.dbid and w.waittime > 0),
  case when (select min(datediff(ss, l.last_batch, getdate())) from master.dbo.sysprocesses l
             where l.hostprocess = p.hostprocess) > 60 then p.hostprocess else null end,
  (select min(t.login_time) from master.dbo.sysprocesses t where t.hostprocess = p.hostprocess and t.dbid = p.dbid),
  (select max(t.last_batch) from master.dbo.sysprocesses t where t.hostprocess = p.hostprocess and t.dbid = p.dbid),
  p.loginame, p.program_name
from master.dbo.sysprocesses as p where p.hostname <> '')"_s;

}  // namespace

void TFMain::KillOtherSessions() {
  QString ownProcess;
  OpenQuery(&DataM->IntegratedCommand,
            u"select hostprocess from master.dbo.sysprocesses where spid = (select @@spid) and program_name = "_s +
                sqlText(FProgramName),
            u"a"_s, &ownProcess);

  ado::TADODataSet processes;
  processes.Connection = &DataM->BrowseConnection;
  processes.ParamCheck = false;
  processes.SetCommandText(kProcessList);
  try {
    processes.Open();
  } catch (const Exception&) {
    return;
  }
  const QString database = EBaza->Text();
  for (; !processes.Eof(); processes.Next()) {
    const QString hostProcess = processes.Fields(0).AsString().trimmed();
    const QString rowDatabase = processes.Fields(1).AsString().trimmed();
    const QString program = processes.Fields(9).AsString().trimmed();
    if (program != FProgramName || hostProcess == ownProcess || rowDatabase != database) continue;
    int spid = 0;
    DataSetPtr sessions = OpenQuery(&DataM->IntegratedCommand,
                                    u"select spid from master.dbo.sysprocesses where hostprocess = "_s +
                                        sqlText(hostProcess) + u" and program_name = "_s + sqlText(program),
                                    u"i"_s, &spid);
    if (!sessions) continue;
    do ExecSQL(&DataM->IntegratedCommand, u"kill "_s + QString::number(spid));
    while (FetchNext(sessions, u"i"_s, &spid));
  }
  processes.Close();
}
