// The category resolver: the company's group of imported entries and the
// category named after the entry file, found or created inside the import
// transaction.
#include "import/Kategoria.h"

#include "core/Data.h"
#include "import/ImportHost.h"

TKategoria* CurrentKategoria = nullptr;

namespace {

QString Literal(const QString& text) {
  QString s = text;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return s;
}

}  // namespace

TKategoria::TKategoria() {
  TableCode = QStringLiteral("kf");
  RecordSize = 60;
}

TKategoria::~TKategoria() = default;

// Gives -1 for a company not cached yet, which sends GetCategoryId to the database.
int TKategoria::FindGroupId(int companyId) const {
  for (const TKategoriaLink& link : GroupCache)
    if (link.FirmID == companyId) return link.GroupId;
  return -1;
}

// Settles the group first, because the category is looked up by name within it. Both rows are
// created when absent, and groupId is an output that is overwritten at once.
int TKategoria::GetCategoryId(const QString& name, int& groupId) {
  const QString firm = QString::number(FirmID);
  groupId = FindGroupId(FirmID);
  const bool importMode = ImportHost() && ImportHost()->ImportMode();
  // The cache is keyed by company alone, so the import mode must stay the same for the life of
  // this object.
  const QString groupName =
      importMode ? QStringLiteral("Zapisy importowane") : QStringLiteral("Kategorie ZQ-Rovel dla DOS");

  if (groupId == -1) {
    DataSetPtr found = OpenQuery(nullptr,
                                 QStringLiteral("select id from rv_grupa_klasyfikacji where id_firmy = ") + firm +
                                     QStringLiteral(" and nazwa = '") + Literal(groupName) + QStringLiteral("'"),
                                 QStringLiteral("i"), &groupId);
    if (!found) {
      // The new key is one above what GetNextID returns: 41 gives 42.
      groupId = DataM->GetNextID(11) + 1;
      ExecSQL(nullptr, QStringLiteral("insert into rv_grupa_klasyfikacji  (ID, NAZWA, ID_FIRMY) values (") +
                           QString::number(groupId) + QStringLiteral(", '") + Literal(groupName) +
                           QStringLiteral("', ") + firm + QStringLiteral(")"));
    }
    // Found and newly added groups are both cached; the category itself is queried on each call.
    GroupCache.push_back({FirmID, groupId});
  }

  int categoryId = -1;
  DataSetPtr found = OpenQuery(nullptr,
                               QStringLiteral("select id from rv_klasyfikacja where id_grupy_klasyfikacji = ") +
                                   QString::number(groupId) + QStringLiteral(" and nazwa = '") + Literal(name) +
                                   QStringLiteral("'"),
                               QStringLiteral("i"), &categoryId);
  if (!found) {
    categoryId = DataM->GetNextID(10) + 1;
    ExecSQL(nullptr,
            QStringLiteral("insert into RV_klasyfikacja (ID,ID_KORZENIA,ID_GRUPY_KLASYFIKACJI,NAZWA,POZIOM)  values( ") +
                QString::number(categoryId) + QStringLiteral(", 0, ") + QString::number(groupId) +
                QStringLiteral(", '") + Literal(name) + QStringLiteral("',1)"));
  }
  return categoryId;
}

// Bytes 1 to 8 hold the source key and the 50 bytes from 9 the name. The source key goes through
// an integer, so its text carries no padding. The group id is needed only inside the lookup and is
// dropped here.
int TKategoria::ConvertRecord(QString& sourceKey, QString& newKey) {
  sourceKey = QString::number(GetInt(1, 8));
  const QString name = GetString(9, 50);
  int groupId = 0;
  const int id = GetCategoryId(name, groupId);
  newKey = QString::number(id);
  return id;
}
