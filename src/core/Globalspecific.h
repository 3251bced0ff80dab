#pragma once
// The table registry: read-only descriptors of the ledger database's tables,
// looked up by id, with the column captions and table relations beside them,
// and the constant texts of this unit.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

// One table descriptor.
struct bInfo {
  int ID;
  int Unnamed;     // 0 in every descriptor
  QString Table;   // as written after FROM, possibly with an alias
  QString Key;     // key column, possibly with an alias prefix
  QString Status;  // status column
  std::int8_t Flag;

  bInfo(int id, const QString& table, const QString& key, const QString& status, std::int8_t flag)
      : ID(id), Unnamed(0), Table(table), Key(key), Status(status), Flag(flag) {}
  bInfo(int id, const QString& table, const QString& key, int unnamed, const QString& status)
      : ID(id), Unnamed(unnamed), Table(table), Key(key), Status(status), Flag(0) {}
};

// A column caption of a table descriptor.
struct cInfo {
  int ID;
  int BrowserID;
  QString Column;
  QString Caption;
  int Flag;

  cInfo(int id, const QString& column, int browserId, const QString& caption, int flag)
      : ID(id), BrowserID(browserId), Column(column), Caption(caption), Flag(flag) {}
};

// A relation between two table descriptors over one column.
struct rInfo {
  int BrowserID1;
  int BrowserID2;
  QString Column;

  rInfo(int browserId1, int browserId2, const QString& column)
      : BrowserID1(browserId1), BrowserID2(browserId2), Column(column) {}
};

constexpr int BrowsersCount = 118;
constexpr int BrowserColumnsCount = 8;
constexpr int BrowserRelationsCount = 2;

extern const bInfo Browsers[BrowsersCount];
extern const cInfo BrowserColumns[BrowserColumnsCount];
extern const rInfo BrowserRelations[BrowserRelationsCount];

// The first descriptor with the id, or null; with showMessage a missing id is
// told in a message box. The descriptor stays owned by the registry.
const bInfo* GetBrowserInfo(int id, bool showMessage);

// ---------------------------------------------------------------------------
// Constants of this unit.

namespace globalspecific {
extern const QStringList VatPurchaseKindCaptions;  // "Brak", "Dostawa towarów/usług", ...
extern const QStringList VatKindCaptions;          // "Brak", "Sprzedaż krajowa", ...
extern const QString RovelIniName;                 // "rovel.ini"
extern const QString DunvoIniName;                 // "dunvo.ini"
extern const QString MaxProcedureName;             // "rv_max"
}  // namespace globalspecific

// The current connection, company, partner and user as the ledger product's
// units keep them; this program leaves them empty.
struct TAktualnePolaczenie {
  QString Serwer;
  QString Baza;
  QString Uzytkownik;
};
struct TAktualnaFirma {
  QString Nazwa;
  QString NazwaPelna;
};
struct TAktualnyUdzialowiec {
  QString Nazwisko;
  QString Imie;
};
struct TAktualnyUzytkownik {
  QString Nazwa;
};

extern TAktualnePolaczenie AktualnePolaczenie;
extern TAktualnaFirma AktualnaFirma;
extern TAktualnyUdzialowiec AktualnyUdzialowiec;
extern TAktualnyUzytkownik AktualnyUzytkownik;
