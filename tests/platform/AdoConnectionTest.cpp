// The database layer against the running stand-in ledger server: the
// program's statement forms, sessions, transactions, logins and the quoting
// of connection-string values.
#include <QCoreApplication>
#include <QSysInfo>
#include <QtEndian>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "fixtures/TestLedger.h"
#include "platform/ado/Ado.h"

using ado::EDatabaseError;
using ado::TADOConnection;

namespace {

// Goes into loginString unquoted and is compared with the program_name column of sysprocesses. The
// last row of kImportSteps, the session-ending query and the Application Name removal in the
// catalogue test spell the same text out as literals, so a change here has to be made there too.
const QString kProgram = QStringLiteral("Konwerter ZQ-Rovel");

// Looks up the effective user id, and the name is copied out of getpwuid's static buffer at once.
// The login tests compare it with the server's current_user.
QString osUser() { return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name); }

// An OLE DB string in the product's login form; person-given values quoted.
QString loginString(const StandIn& s, const QString& user, const QString& password, const QString& database,
                    const QString& server = QString()) {
  // The five values go in through one arg call, which fills its places in a single pass; chained
  // calls would replace a "%3" inside a password with the next value. A null server means the
  // server's own data source, while an empty one would be passed on as it is.
  return QStringLiteral(
             "Provider=SQLOLEDB.1;Persist Security Info=True;Password=%1;User ID=%2;Initial Catalog=%3;Data "
             "Source=%4;Locale Identifier=1045;Connect Timeout=10;Use Procedure for Prepare=1;Auto "
             "Translate=True;Packet Size=16384;Application Name=%5;")
      .arg(ado::QuoteConnectionValue(password), ado::QuoteConnectionValue(user), ado::QuoteConnectionValue(database),
           ado::QuoteConnectionValue(server.isNull() ? s.DataSource() : server), kProgram);
}

// Open throws when the login fails, so a returned pointer holds an open connection and the
// unopened object is freed on the way out. Tests that look at the connection after a failed Open
// build a TADOConnection themselves instead.
std::unique_ptr<TADOConnection> connect(const QString& connectionString) {
  auto c = std::make_unique<TADOConnection>();
  c->ConnectionString = connectionString;
  c->Open();
  return c;
}

QString scalarText(TADOConnection& c, const QString& sql) {
  ado::TRecordsetPtr rs = c.Execute(sql);
  if (!rs || rs->Rows.empty()) return QStringLiteral("<none>");
  return ado::TField(rs->Columns.value(0), rs->Rows[0][0]).AsString();
}

// A login role of the stand-in, dropped with the object.
class LoginRole {
public:
  // The process id in the name keeps test programs running side by side from creating the same
  // role, and the counter does so for several roles within one process.
  explicit LoginRole(const QString& password)
      : name_(QStringLiteral("ado_login_%1_%2").arg(getpid()).arg(counter_++)) {
    QString quoted = password;
    // The password stands inside a quoted SQL literal, so each apostrophe is doubled: p"q'r;s=t is
    // sent as p"q''r;s=t, and the role still gets the single one.
    quoted.replace(u'\'', QStringLiteral("''"));
    AdminExec(QStringLiteral("postgres"), QStringLiteral("create role %1 login password '%2'").arg(name_, quoted));
  }
  // Sessions still logged in as the role are ended before it is dropped. Exceptions are swallowed
  // because one leaving a destructor would end the whole test program; the price is that a role
  // may stay behind on the server.
  ~LoginRole() {
    try {
      AdminExec(QStringLiteral("postgres"),
                QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where usename = '%1'").arg(name_));
      AdminExec(QStringLiteral("postgres"), QStringLiteral("drop role if exists %1").arg(name_));
    } catch (const std::exception&) {
    }
  }
  const QString& Name() const { return name_; }

private:
  // Shared by all roles of this process, so that each object takes the next number for its name.
  static inline int counter_ = 0;
  QString name_;
};

// ---------------------------------------------------------------------------
// Every statement form the program sends, in the order an import meets them.

enum class Expect { Nothing, NoRows, First };

// Nothing stands for a null recordset, NoRows for a recordset that is there but empty, and First
// for at least one row. With First, a null pointer in the last field leaves the value unchecked,
// as for getdate(), whose result changes; the default "" would demand an empty text.
struct Step {
  const char* tsql;
  Expect expect;
  const char* first = "";  // the first column of the first row, as text
};

// The rows depend on each other and run as one sequence: 'PL' is looked up without a hit,
// inserted, then found. Counters count on it too, as the first RV_NrKsiegowaniaPobierz expects 1
// and the later one 2, so moving or repeating a row can change what others must expect. Some rows
// also pin how text compares: 'pl' has to find 'PL', and 'HURTOWNIA ŁÓDŹ' the customer stored as
// 'Hurtownia Łódź'. The file path checks that backslashes and a doubled apostrophe are stored and
// found again alike.
const Step kImportSteps[] = {
    {"select getdate()", Expect::First, nullptr},
    {"select sym_kraju from kraje where sym_kraju = 'PL' or Nazwa = 'Polska'", Expect::NoRows},
    {"insert into kraje (SYM_KRAJU, NAZWA) values ( 'PL', 'Polska')", Expect::Nothing},
    {"select sym_kraju from kraje where sym_kraju = 'PL' or Nazwa = 'Polska'", Expect::First, "PL"},
    {"select sym_waluty from waluty where sym_waluty = 'PLN' or SYM_Kraju = 'PL' or Nazwa = 'Polski złoty'",
     Expect::NoRows},
    {"insert into waluty (SYM_WALUTY, SYM_KRAJU, NAZWA, MNOZNIK_WALUTY) values ( 'PLN', 'PL', 'Polski złoty', 1)",
     Expect::Nothing},
    {"select sym_waluty from waluty where sym_waluty = 'PLN' or SYM_Kraju = 'PL' or Nazwa = 'Polski złoty'",
     Expect::First, "PLN"},
    {"select f.id_firmy, f.nazwa, nazwa_pelna, nip, rv_id_rodzaju from firma as f with (nolock) where f.Rovel = 1 and "
     "f.id_firmy <> 0",
     Expect::First, "3"},
    {"select f.id_firmy, f.nazwa, nazwa_pelna, nip, platnik_vat, r.nazwa_dzialalnosci, rv_miesiac_aktualny from firma "
     "as f left join RV_rodzaj_dzialalnosci r on r.id = f.rv_id_rodzaju",
     Expect::First, "3"},
    {"select rv_id_rodzaju from firma where id_firmy = 3", Expect::First, "1"},
    {"RV_Max 11", Expect::First, "0"},
    {"select id from rv_grupa_klasyfikacji where id_firmy = 3 and nazwa = 'Import'", Expect::NoRows},
    {"insert into rv_grupa_klasyfikacji  (ID, NAZWA, ID_FIRMY) values (1, 'Import', 3)", Expect::Nothing},
    {"RV_Max 10", Expect::First, "0"},
    {"insert into RV_klasyfikacja (ID,ID_KORZENIA,ID_GRUPY_KLASYFIKACJI,NAZWA,POZIOM)  values( 1,0,1,'C:\\dane\\o''"
     "brien.rvm',1)",
     Expect::Nothing},
    {"select id from rv_klasyfikacja where id_grupy_klasyfikacji = 1 and nazwa = 'C:\\dane\\o''brien.rvm'",
     Expect::First, "1"},
    {"select RV_ID_RODZAJU FROM FIRMA where id_firmy = 3", Expect::First, "1"},
    {"select id,nazwa from RV_rejestr_vat where id_firmy = 3 and rodzaj_dokumentu & 1 > 0 and isnull(marza,0)=0 and "
     "WARIANT_VAT7 = 1 and PRZENIESIENIE_ZAPISU & 2> 0",
     Expect::First, "5"},
    {"select id,nazwa from RV_rejestr_vat where id_firmy = 3 and rodzaj_dokumentu & 2 > 0 and isnull(marza,0)=0 and "
     "WARIANT_VAT7 = 1 and TRYB_ODLICZENIA & 1> 0",
     Expect::NoRows},
    {"RV_NrKsiegowaniaPobierz 3,5,0,'20240131','20240130','20240129','20240101'", Expect::First, "1"},
    {"select 1 from KRAJE where SYM_KRAJU = 'pl'", Expect::First, "1"},
    {"select id_kontrahenta from kontrahent where id_firmy = 3 and nipl = '5260001246'", Expect::NoRows},
    {"select isnull(max(id_kontrahenta),0) from RV_V_kontrahent", Expect::First, "0"},
    {"insert into RV_V_kontrahent (id_kontrahenta,id_firmy, ID_RACHUNKU, NAZWA, NAZWA_PELNA, NIP,KOD_POCZTOWY, "
     "MIEJSCOWOSC, ULICA_LOKAL, NIPl, SYM_KRAJU, PLATNIK_VAT, UWAGI, ODBIORCA, DOSTAWCA,KontrahentUE, PESEL) "
     "values(1,3,0,'Hurtownia Łódź','Hurtownia Łódź Sp. z o.o.','526-000-12-46','90-001','Łódź','ul. Piotrkowska "
     "1','5260001246','PL',1,'Adres: 90-001 Łódź ul. Piotrkowska 1', 1, 1,0,'')",
     Expect::Nothing},
    {"select id_kontrahenta from kontrahent where id_firmy = 3 and nazwa = 'HURTOWNIA ŁÓDŹ'", Expect::First, "1"},
    {"RV_Max 8", Expect::First, "0"},
    {"select top 1 ID from rv_zapis with (nolock) where ID_Firmy = 3 and NR_DOKUMENTU = 'FV 1/24' and id_kontrahenta "
     "= 1 and  year(data_zapisu) = 2024",
     Expect::NoRows},
    {"select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA with (nolock) where ID_FIRMY=3", Expect::First, "0"},
    {"insert into rv_zapis (ID, ID_KONTRAHENTA, ID_FIRMY,OPIS_ZDARZENIA, ID_REJESTRU_VAT, DATA_ZAPISU, "
     "DATA_ODBIORU_FAKTURY, DATA_NALICZENIA_VAT, DATA_WYSTAWIENIA_FAKTURY,NR_DOKUMENTU, MIESIAC_ODLICZENIA_VAT, "
     "KOLUMNA, NR_ZAPISU_KSIEGI, NR_ZAPISU_REJESTRU, KOD_STAWKI, WARTOSC_NETTO, WARTOSC_VAT, Przeliczaj, "
     "KWOTA_ZAPISU, KOREKTA, ODLICZENIE_VAT, NETTOBRUTTO, UWAGI, Kontrahent_Nip, Kontrahent_Nazwa, "
     "Kontrahent_Adres,ID_Samochodu,Bez_VAT,Data_Uzyskania_Przychodu,Zakup_Paliwa,Tax_Free,Typ_Kontrahenta,n22, "
     "v22,n7, v7,n0,n0e,nzw,nnp,kierunek,wartosc) values (1,1,3,'Sprzedaż towarów',5,'20240131','20240130',"
     "'20240129','20240130','FV 1/24','20240101',7,1,1,'',100.5,23.12,0,123.62,0,1,3,'','5260001246','Hurtownia "
     "Łódź','90-001 Łódź',0,0,'20240131',0,0,'',100.5,23.12,null,null,null,null,null,null,1,123.62)",
     Expect::Nothing},
    {"select top 1 ID from rv_zapis with (nolock) where ID_Firmy = 3 and NR_DOKUMENTU = 'FV 1/24' and id_kontrahenta "
     "= 1 and  year(data_zapisu) = 2024",
     Expect::First, "1"},
    {"insert into rv_klasyfikacja_zapisu (id, id_klasyfikacji) values (1,-1)", Expect::Nothing},
    {"insert into rv_klasyfikacja_zapisu (id, id_klasyfikacji) values (1,1)", Expect::Nothing},
    {" update RV_ZAPIS set NR_DOKUMENTU_PIERWOTNEGO = 'FV 1/24' where NR_DOKUMENTU = 'FV 1/24' and ID_FIRMY = 3 and "
     "Kierunek = 1 and Korekta = 0 and Kontrahent_NIP = '5260001246'",
     Expect::Nothing},
    {"select NR_DOKUMENTU_PIERWOTNEGO from rv_zapis where id = 1", Expect::First, "FV 1/24"},
    {"RV_NrKsiegowaniaPobierz 3,5,0,'20240215','20240215','20240215','20240101'", Expect::First, "2"},
    {"select isnull(max(id_banku),0) from Banki", Expect::First, "0"},
    {"insert into Banki (id_banku,nazwa, numer_banku) values(1,'PKO BP','10201026')", Expect::Nothing},
    {"select id_banku from banki where numer_banku = '10201026'", Expect::First, "1"},
    {"select id_rachunku from rachunek_kontrahenta where id_kontrahenta = 1 and numer_rachunku = '0000'",
     Expect::NoRows},
    {"update kontrahent set id_rachunku=0 where ID_kontrahenta=1 and id_rachunku < 1", Expect::Nothing},
    {"select id_kontrahenta, nazwa, nazwa_pelna, miejscowosc, ulica_lokal, nip, nipl from kontrahent with (nolock) "
     "where id_firmy = 3",
     Expect::First, "1"},
    {"select id, nazwa, Rodzaj_Dokumentu_Tekst, Przeniesienie_Zapisu_Tekst, Wariant_VAT7_Tekst,Wariant_VAT7,"
     "Rodzaj_Dokumentu from rv_rejestr_vat where id_firmy = 3",
     Expect::First, "5"},
    {"select distinct top 1 p.program_name from master.dbo.sysprocesses p with (nolock) where spid = (select @@spid)",
     Expect::First, "Konwerter ZQ-Rovel"},
};

TEST(AdoStatements, EveryFormOfTheImportRunsOnTheStandIn) {
  TestLedger ledger(QStringLiteral("ado_forms"));
  // The rows seeded here and below supply the 3, 1 and 5 that the steps expect for the company,
  // its kind and its VAT register. They are in place before the import's connection starts its
  // transaction.
  ledger.Exec(QStringLiteral("insert into RV_rodzaj_dzialalnosci values (1, 'Handel')"));
  ledger.Exec(QStringLiteral(
      "insert into firma (id_firmy, nazwa, nazwa_pelna, nip, rv_id_rodzaju, Rovel) values (3, 'Firma', 'Firma Sp. z "
      "o.o.', '123', 1, 1)"));
  // The values are picked for the bit tests of the two register queries. With rodzaj_dokumentu 1
  // and PRZENIESIENIE_ZAPISU 2, "1 & 1" and "2 & 2" are above zero and register 5 is found; the
  // purchase query asks for "1 & 2", which is 0, and gets no rows. The null marza passes through
  // isnull as 0.
  ledger.Exec(QStringLiteral(
      "insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, PRZENIESIENIE_ZAPISU, "
      "TRYB_ODLICZENIA) values (5, 'Sprzedaż', 3, 1, null, 1, 2, 0)"));
  auto c = connect(ledger.ConnectionString());
  // All steps share one transaction, so later ones read rows that are not committed yet.
  c->BeginTrans();
  for (const Step& step : kImportSteps) {
    SCOPED_TRACE(step.tsql);
    ado::TRecordsetPtr rs;
    try {
      rs = c->Execute(QString::fromUtf8(step.tsql));
    } catch (const EDatabaseError& e) {
      ADD_FAILURE() << e.what();
      // A refused statement is recorded and the loop goes on, which works because a failure undoes
      // only that statement and not the transaction. The ASSERT checks below leave the test
      // instead, since they guard the reads of rs that follow them.
      continue;
    }
    switch (step.expect) {
      case Expect::Nothing:
        EXPECT_EQ(rs, nullptr);
        break;
      case Expect::NoRows:
        ASSERT_NE(rs, nullptr);
        EXPECT_TRUE(rs->Rows.empty());
        break;
      case Expect::First:
        ASSERT_NE(rs, nullptr);
        ASSERT_FALSE(rs->Rows.empty());
        if (step.first) {
          EXPECT_EQ(ado::TField(QString(), rs->Rows[0][0]).AsString(), QString::fromUtf8(step.first));
        }
        break;
    }
  }
  c->CommitTrans();
  // Read through the ledger and not through c, so these see the rows only because the commit came
  // first. The two links are those to classes -1 and 1.
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from rv_klasyfikacja_zapisu where id = 1")).toInt(), 2);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select wartosc_netto from rv_zapis where id = 1")).toDouble(), 100.5);
}

TEST(AdoStatements, DatabaseListOnMaster) {
  TestLedger ledger(QStringLiteral("ado_list"));
  auto c = connect(ledger.Server().ConnectionString(QStringLiteral("master")));
  ado::TRecordsetPtr rs = c->Execute(QStringLiteral("select distinct dbnazwa from oskanodbreg order by dbnazwa"));
  ASSERT_NE(rs, nullptr);
  QStringList names;
  for (const auto& row : rs->Rows) names << row[0].toString();
  // Looks for the one name instead of comparing the whole list, as the server may have other
  // databases registered at the same time.
  EXPECT_TRUE(names.contains(ledger.Name()));
}

TEST(AdoStatements, BankAccountInsertWithParametersGivesTheNewKey) {
  TestLedger ledger(QStringLiteral("ado_bank"));
  auto c = connect(ledger.ConnectionString());
  ado::TADODataSet ds;
  ds.Connection = c.get();
  ds.Prepared = true;
  // Insert and select form one batch, and the dataset opens on the batch's last result set, so
  // Fields(0) is the key the insert has just produced.
  ds.SetCommandText(QStringLiteral(
      "insert into rachunek_kontrahenta (ID_KONTRAHENTA, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, NAZWA,LK) "
      "values( :parID_Kontrahenta, :parID_Banku, :parSym_Waluty, :parNumer_rachunku, 1, :parNazwa, :parLK) select "
      "@@identity"));
  // The text has an apostrophe, something that looks like another parameter of the same statement,
  // and a second statement. It must come back unchanged, which it would not if values were pasted
  // into the SQL or if parameter names were searched for inside values.
  const QString hostile = QStringLiteral("O'Reilly :parLK '); delete from banki; --");
  // The second round sets and opens the same prepared dataset again after Close. It must insert a
  // new row with key 2, which the checks after the loop read.
  for (int expected : {1, 2}) {
    ds.Parameters.ParamByName(QStringLiteral("parID_Kontrahenta")).Value = 7;
    ds.Parameters.ParamByName(QStringLiteral("parID_Banku")).Value = 1;
    ds.Parameters.ParamByName(QStringLiteral("parSym_Waluty")).Value = QStringLiteral("PLN");
    ds.Parameters.ParamByName(QStringLiteral("parNumer_rachunku")).Value = QStringLiteral("1020-1026-0000");
    ds.Parameters.ParamByName(QStringLiteral("parNazwa")).Value = hostile;
    // An empty QVariant has to arrive as SQL null, not as an empty text; the last check of this
    // test reads it back.
    ds.Parameters.ParamByName(QStringLiteral("parLK")).Value = QVariant();
    ds.Open();
    EXPECT_EQ(ds.Fields(0).AsInteger(), expected);
    ds.Close();
  }
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select nazwa from rachunek_kontrahenta where id_rachunku = 2")).toString(),
            hostile);
  EXPECT_TRUE(ledger.Scalar(QStringLiteral("select lk from rachunek_kontrahenta where id_rachunku = 2")).isNull());
}

TEST(AdoStatements, ColonsReachTheServerWhenParameterParsingIsOff) {
  TestLedger ledger(QStringLiteral("ado_colon"));
  auto c = connect(ledger.ConnectionString());
  ado::TADOCommand cmd;
  cmd.Connection = c.get();
  // Switched off before the text is set, so that ":c" is not taken for a parameter without a
  // value. The stored text must keep the single and the double colons alike.
  cmd.ParamCheck = false;
  cmd.SetCommandText(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('XX', 'a:b :c ::d')"));
  EXPECT_EQ(cmd.Execute(), nullptr);
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select nazwa from kraje where sym_kraju = 'XX'")).toString(),
            QStringLiteral("a:b :c ::d"));
}

// ---------------------------------------------------------------------------
// Datasets

TEST(AdoDataSet, WalksRowsAndReadsFieldsByIndexAndName) {
  TestLedger ledger(QStringLiteral("ado_ds"));
  auto c = connect(ledger.ConnectionString());
  ado::TADODataSet ds;
  ds.Connection = c.get();
  // The columns are computed, so every expected value follows from n: the first row has w1, 1 *
  // 1.5 = 1.5 and, since n is not 2, false. One column is null in each row.
  ds.SetCommandText(QStringLiteral(
      "select n as Numer, 'w' || n as Tekst, null::integer as Pusty, n * 1.5 as Kwota, "
      "timestamp '2024-01-31 10:00:00' as Kiedy, 2.5::numeric(19,4) as Ulamek, (n = 2) as Czy "
      "from generate_series(1, 3) n order by n"));
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 7);
  EXPECT_EQ(ds.RecordCount(), 3);
  QList<int> seen;
  // The column is called Numer and asked for as NUMER: names are matched without regard to case.
  // The loop leaves the dataset at its end, so First has to bring it back before the single fields
  // are read.
  for (; !ds.Eof(); ds.Next()) seen << ds.FieldByName(QStringLiteral("NUMER")).AsInteger();
  EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
  ds.First();
  EXPECT_EQ(ds.Fields(1).AsString(), QStringLiteral("w1"));
  // A null reads as an empty text and as 0, so only IsNull tells it from a stored empty text or
  // zero.
  EXPECT_EQ(ds.Fields(2).AsString(), QString());
  EXPECT_EQ(ds.Fields(2).AsInteger(), 0);
  EXPECT_TRUE(ds.Fields(2).IsNull());
  EXPECT_DOUBLE_EQ(ds.FieldByName(QStringLiteral("kwota")).AsFloat(), 1.5);
  EXPECT_EQ(ds.FieldByName(QStringLiteral("Kiedy")).AsDateTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 0)));
  // 2.5 read as an integer is rounded up to 3; cutting the fraction off or rounding halves to the
  // even number would give 2. As text, the numeric(19,4) value loses its trailing zeros.
  EXPECT_EQ(ds.FieldByName(QStringLiteral("ulamek")).AsInteger(), 3);
  EXPECT_EQ(ds.FieldByName(QStringLiteral("ulamek")).AsString(), QStringLiteral("2.5"));
  EXPECT_FALSE(ds.FieldByName(QStringLiteral("czy")).AsBoolean());
  // Seven columns make 0 to 6 the valid indexes. An index outside them raises EListError, whereas
  // an unknown name, or any field of a closed dataset, raises EDatabaseError, so callers have to
  // tell the two types apart.
  EXPECT_THROW(ds.Fields(7), EListError);
  EXPECT_THROW(ds.Fields(-1), EListError);
  EXPECT_THROW(ds.FieldByName(QStringLiteral("brak")), EDatabaseError);
  ds.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_THROW(ds.Fields(0), EDatabaseError);
}

TEST(AdoDataSet, TakesTheRecordsetOfACommand) {
  TestLedger ledger(QStringLiteral("ado_rs"));
  auto c = connect(ledger.ConnectionString());
  ado::TADOCommand cmd;
  cmd.Connection = c.get();
  cmd.SetCommandText(QStringLiteral("select 'ą' as a where 1 = 0"));
  ado::TADODataSet ds;
  // The command's recordset is handed over without an Open on the dataset. It has a column but no
  // rows, so the dataset is active and at its end at once, and reading the field fails for want of
  // a current row.
  ds.SetRecordset(cmd.Execute());
  EXPECT_TRUE(ds.Active());
  EXPECT_TRUE(ds.Eof());
  EXPECT_THROW(ds.Fields(0), EDatabaseError);
}

TEST(AdoDataSet, OpeningAStatementWithoutRowsFails) {
  TestLedger ledger(QStringLiteral("ado_norows"));
  auto c = connect(ledger.ConnectionString());
  ado::TADODataSet ds;
  ds.Connection = c.get();
  ds.SetCommandText(QStringLiteral("update kraje set nazwa = nazwa"));
  // An update gives no result set, and Open treats that as an error and leaves the dataset
  // inactive. Statements of this kind go through Execute, which returns null for them.
  EXPECT_THROW(ds.Open(), EDatabaseError);
  EXPECT_FALSE(ds.Active());
}

// ---------------------------------------------------------------------------
// Errors, sessions and transactions

TEST(AdoConnection, ServerErrorsReachTheCallerWithTheServersText) {
  TestLedger ledger(QStringLiteral("ado_err"));
  auto c = connect(ledger.ConnectionString());
  try {
    c->Execute(QStringLiteral("select * from nie_ma_takiej_tabeli"));
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("relation \"nie_ma_takiej_tabeli\" does not exist"))) << e.what();
  }
  // The failed statement must leave the session open and ready for the next one.
  EXPECT_EQ(scalarText(*c, QStringLiteral("select 1")), QStringLiteral("1"));
}

// The caller gets the server's text and its detail as they stand, without
// the driver's severity prefix, context lines or error code.
TEST(AdoConnection, ServerErrorTextsAreExactlyTheServersOwn) {
  TestLedger ledger(QStringLiteral("ado_text"));
  auto c = connect(ledger.ConnectionString());
  // Takes the key K1, so that the second case below runs into the unique constraint.
  c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('K1', 'x')"));
  // In RAISE, "%%" stands for one percent sign, so the server's message ends in "50%". The case
  // shows that a percent sign in an error text reaches the caller as it is.
  ledger.Exec(QStringLiteral(
      "create function boom() returns integer language plpgsql as $$ begin raise exception 'własny błąd 50%%'; end $$"));
  // The text is the message and, where the server sends a detail, a blank and that detail, as in
  // the duplicate key case. A null text leaves the wording open and has the error checked only for
  // the driver's additions.
  struct {
    const char* sql;
    const char* text;
  } cases[] = {
      {"select 1/0", "division by zero"},
      {"insert into kraje (SYM_KRAJU, NAZWA) values ('K1', 'y')",
       "duplicate key value violates unique constraint \"kraje_pkey\" Key (sym_kraju)=(K1) already exists."},
      {"select boom()", "własny błąd 50%"},
      {"select RV_NrKsiegowaniaPobierz('x')", nullptr},
  };
  for (const auto& k : cases) {
    try {
      c->Execute(QString::fromUtf8(k.sql));
      ADD_FAILURE() << "no error: " << k.sql;
    } catch (const EDatabaseError& e) {
      if (k.text) EXPECT_EQ(e.Message(), QString::fromUtf8(k.text)) << k.sql;
      for (const char* noise : {"ERROR:", "CONTEXT:", "LINE ", "(22012)", "(23505)", "(P0001)", "QPSQL"})
        EXPECT_FALSE(e.Message().contains(QLatin1String(noise))) << e.what();
    }
  }
}

TEST(AdoConnection, BatchGivesItsLastResultSet) {
  TestLedger ledger(QStringLiteral("ado_batch"));
  auto c = connect(ledger.ConnectionString());
  // The batches run once with each statement committing on its own and once inside a transaction,
  // as both ways have to pick the same result set.
  for (bool inTransaction : {false, true}) {
    if (inTransaction) c->BeginTrans();
    EXPECT_EQ(scalarText(*c, QStringLiteral("select 1; select 2")), QStringLiteral("2"));
    // No semicolon parts the insert from the select, a form the engine has to accept. The table
    // starts empty: the first pass adds Q0 and counts 1, the second adds Q1 and counts 2.
    EXPECT_EQ(scalarText(*c, QStringLiteral("insert into kraje (SYM_KRAJU) values ('Q%1') select count(*) from kraje")
                                 .arg(int(inTransaction))),
              QString::number(1 + int(inTransaction)));
    // The comment runs to the end of the text, so anything put after the statement on the same
    // line would be lost in it.
    EXPECT_EQ(scalarText(*c, QStringLiteral("select 3 -- trailing comment")), QStringLiteral("3"));
    if (inTransaction) c->CommitTrans();
  }
}

// The types values arrive with, which the fields and grids read them by: the
// same on a statement's first run and once its plan is kept, in a
// transaction or not.
TEST(AdoConnection, ValuesArriveWithTheTypesOfTheirColumns) {
  struct Case {
    const char* sql;
    const char* type;
    const char* text;
  };
  // The type is the name of the QVariant's metatype, which code reading the value will switch on.
  // Some rows are easy to get wrong: a 64-bit integer arrives signed when negative and unsigned
  // otherwise, an oid arrives as text, char(3) keeps its padding blanks, and a null still carries
  // the type of its column.
  const Case cases[] = {
      {"select cast(1 as smallint)", "int", "1"},
      {"select 2::int4", "int", "2"},
      {"select -3::int8", "qlonglong", "-3"},
      {"select 4::int8", "qulonglong", "4"},
      {"select 1.50::numeric(10,2)", "double", "1.5"},
      {"select 0.25::float8", "double", "0.25"},
      {"select 'NaN'::numeric", "double", "nan"},
      {"select 1 = 1", "bool", "true"},
      {"select '2024-02-03'::date", "QDate", "2024-02-03"},
      {"select '12:34:56.789'::time", "QTime", "12:34:56.789"},
      {"select '2024-02-03 12:34:56.5'::timestamp", "QDateTime", "2024-02-03T12:34:56.500 local"},
      {"select 'tekst łódź'::text", "QString", "tekst łódź"},
      {"select 'c'::char(3)", "QString", "c  "},
      {"select '\\x0001ff'::bytea", "QByteArray", "0001ff"},
      {"select '1 day'::interval", "QString", "1 day"},
      {"select '5'::xid", "int", "5"},
      {"select '7'::cid", "int", "7"},
      {"select null::regproc", "int", "<null>"},
      {"select 1259::oid", "QString", "1259"},
      {"select '\\x0001ff'::bytea::text", "QString", "\\000\\001\\377"},
      {"select null::int4", "int", "<null>"},
      {"select null::date", "QDate", "<null>"},
      {"select null::numeric", "double", "<null>"},
      {"select null::text", "QString", "<null>"},
  };
  // Turns a value into "type text" so that one comparison covers both. Null is tested first,
  // because a null integer would otherwise print as 0. Date-times also say whether they are in
  // local time, and doubles are printed with 17 digits, so a value slightly off 1.5 would show.
  auto described = [](const QVariant& v) {
    QString text;
    if (v.isNull()) text = QStringLiteral("<null>");
    else if (v.typeId() == QMetaType::QDateTime)
      text = v.toDateTime().toString(Qt::ISODateWithMs) +
             (v.toDateTime().timeSpec() == Qt::LocalTime ? QStringLiteral(" local") : QStringLiteral(" other"));
    else if (v.typeId() == QMetaType::QTime) text = v.toTime().toString(Qt::ISODateWithMs);
    else if (v.typeId() == QMetaType::QByteArray) text = QString::fromLatin1(v.toByteArray().toHex());
    else if (v.typeId() == QMetaType::Double) text = QString::number(v.toDouble(), 'g', 17);
    else text = v.toString();
    return QString::fromLatin1(v.metaType().name()) + u' ' + text;
  };
  TestLedger ledger(QStringLiteral("ado_types"));
  auto c = connect(ledger.ConnectionString());
  for (bool inTransaction : {false, true}) {
    if (inTransaction) c->BeginTrans();
    for (int run = 0; run < 3; ++run) {
      for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sql << (inTransaction ? " in a transaction" : "") << " run " << run);
        ado::TRecordsetPtr rs = c->Execute(QString::fromUtf8(k.sql));
        // Checked with ASSERT because the next line reads row 0, column 0.
        ASSERT_TRUE(rs && rs->Rows.size() == 1 && rs->Rows[0].size() == 1);
        EXPECT_EQ(described(rs->Rows[0][0]), QString::fromUtf8(k.type) + u' ' + QString::fromUtf8(k.text));
      }
    }
    if (inTransaction) c->RollbackTrans();
  }
}

TEST(AdoConnection, ClosedConnectionRefusesWork) {
  // The connection string is empty, so Open has nothing to connect to. Each call must raise an
  // error the program handles, and the failed Open must leave the connection closed.
  TADOConnection c;
  EXPECT_FALSE(c.Connected());
  EXPECT_THROW(c.Execute(QStringLiteral("select 1")), EDatabaseError);
  EXPECT_THROW(c.BeginTrans(), EDatabaseError);
  EXPECT_THROW(c.Open(), EDatabaseError);  // empty connection string
  EXPECT_FALSE(c.Connected());
}

// A server name that would make the client library try a list of hosts is
// refused before any of them is tried, in the user's language.
TEST(AdoConnection, AServerNameThatIsAListIsRefused) {
  const StandIn s = StandIn::Get();
  // A data source is a name, a comma and a port. Here two names stand before the port, and the
  // message must quote the whole text as it was given, port included.
  const QString server = QStringLiteral("host1,host2,%1").arg(s.port);
  try {
    connect(loginString(s, QStringLiteral("jan"), QStringLiteral("x"), QStringLiteral("master"), server));
    ADD_FAILURE() << "connected";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Nieprawidłowa nazwa serwera \"%1\"").arg(server)) << e.what();
  }
}

TEST(AdoConnection, FourConnectionsAreIndependentSessions) {
  TestLedger ledger(QStringLiteral("ado_four"));
  auto main = connect(ledger.ConnectionString());
  auto integrated = connect(ledger.ConnectionString());
  auto counters = connect(ledger.ConnectionString());
  auto browse = connect(ledger.ConnectionString());
  // @@spid identifies a session on the server, so four different values prove that no two
  // connections share one.
  QSet<QString> pids;
  for (TADOConnection* c : {main.get(), integrated.get(), counters.get(), browse.get()})
    pids.insert(scalarText(*c, QStringLiteral("select @@spid")));
  EXPECT_EQ(pids.size(), 4);

  main->BeginTrans();
  EXPECT_TRUE(main->InTransaction());
  // Left uncommitted on purpose. The insert of 'FR' on the second connection commits by itself and
  // must outlive the rollback, while browse has to count 0 rows for 'DE' as long as this
  // transaction is open.
  main->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('DE', 'Niemcy')"));
  integrated->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('FR', 'Francja')"));
  // The counter is taken and committed on its own connection, so the rollback of main does not
  // hand the number out again: if the first call gave 0, the last check expects 1.
  counters->BeginTrans();
  const QString first = scalarText(*counters, QStringLiteral("RV_Max 8"));
  counters->CommitTrans();
  EXPECT_EQ(scalarText(*browse, QStringLiteral("select count(*) from kraje where sym_kraju = 'DE'")),
            QStringLiteral("0"));
  main->RollbackTrans();
  EXPECT_FALSE(main->InTransaction());

  EXPECT_EQ(ledger.Column(QStringLiteral("select sym_kraju::text from kraje order by 1")), QVariantList{"FR"});
  EXPECT_EQ(scalarText(*main, QStringLiteral("RV_Max 8")).toInt(), first.toInt() + 1);
}

TEST(AdoConnection, FailedStatementInsideATransactionUndoesOnlyItself) {
  TestLedger ledger(QStringLiteral("ado_stmt"));
  auto c = connect(ledger.ConnectionString());
  // PostgreSQL by itself refuses everything after an error until the transaction is rolled back.
  // The connection has to confine each failure to its statement, or the inserts of 'A1' and 'A2'
  // around the errors could not both be there at the commit.
  c->BeginTrans();
  // A failure as the very first statement leaves the transaction usable too.
  EXPECT_THROW(c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU) values (null)")), EDatabaseError);
  c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('A1', 'pierwszy')"));
  try {
    c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('A1', 'powtórka')"));
    ADD_FAILURE() << "duplicate accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("duplicate key"))) << e.what();
  }
  EXPECT_TRUE(c->InTransaction());
  EXPECT_THROW(c->Execute(QStringLiteral("select 1/0")), EDatabaseError);
  c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('A2', 'drugi')"));
  EXPECT_EQ(scalarText(*c, QStringLiteral("select count(*) from kraje")), QStringLiteral("2"));
  c->CommitTrans();
  EXPECT_EQ(ledger.Column(QStringLiteral("select nazwa::text from kraje order by sym_kraju")),
            (QVariantList{"pierwszy", "drugi"}));

  // The same after a rollback: nothing of the transaction stays.
  c->BeginTrans();
  // This part leaves through RollbackTrans after a failure, so 'A3' must vanish while the two rows
  // committed before stay, and the count is still 2.
  c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('A3', 'trzeci')"));
  EXPECT_THROW(c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('A3', 'x')")), EDatabaseError);
  c->RollbackTrans();
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from kraje")).toInt(), 2);
}

TEST(AdoConnection, OutsideATransactionEachStatementCommitsOnItsOwn) {
  TestLedger ledger(QStringLiteral("ado_auto"));
  auto c = connect(ledger.ConnectionString());
  c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('B1', 'x')"));
  // The batch's insert is committed before its select fails, so 'B2' stays although the call
  // throws. Outside a transaction, an exception from a batch therefore does not mean that nothing
  // was changed.
  EXPECT_THROW(c->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('B2', 'y') select 1/0")),
               EDatabaseError);
  EXPECT_EQ(ledger.Column(QStringLiteral("select sym_kraju::text from kraje order by 1")), (QVariantList{"B1", "B2"}));
}

TEST(AdoConnection, TransactionCallsOutOfOrderFail) {
  TestLedger ledger(QStringLiteral("ado_order"));
  auto c = connect(ledger.ConnectionString());
  // With no transaction open, both ways of ending one are errors and not silent no-ops.
  EXPECT_THROW(c->CommitTrans(), EDatabaseError);
  EXPECT_THROW(c->RollbackTrans(), EDatabaseError);
  c->BeginTrans();
  // Transactions do not nest. The refused second call leaves the first one open, which the commit
  // after it relies on.
  EXPECT_THROW(c->BeginTrans(), EDatabaseError);
  c->CommitTrans();  // an empty transaction
  EXPECT_FALSE(c->InTransaction());
}

TEST(AdoConnection, SessionEndedByKillFailsOnItsNextStatement) {
  TestLedger ledger(QStringLiteral("ado_kill"));
  auto victim = connect(ledger.ConnectionString());
  auto killer = connect(ledger.ConnectionString());
  victim->BeginTrans();
  victim->Execute(QStringLiteral("insert into kraje (SYM_KRAJU, NAZWA) values ('K1', 'x')"));
  // Read while the session is alive, since it is the only handle the other connection has to end
  // it by.
  const QString spid = scalarText(*victim, QStringLiteral("select @@spid"));
  killer->Execute(QStringLiteral("kill ") + spid);
  EXPECT_THROW(victim->Execute(QStringLiteral("select 1")), EDatabaseError);
  // The insert was never committed, so it goes with the session.
  EXPECT_EQ(ledger.Scalar(QStringLiteral("select count(*) from kraje")).toInt(), 0);
}

// A session the server has ended is closed on the client's side: its cause is
// kept, and nothing more is sent on it until it is opened again.
TEST(AdoConnection, EndedSessionIsLostWithTheServersTextAndSendsNothingMore) {
  TestLedger ledger(QStringLiteral("ado_lost"));
  auto victim = connect(ledger.ConnectionString());
  auto killer = connect(ledger.ConnectionString());
  victim->BeginTrans();
  const QString spid = scalarText(*victim, QStringLiteral("select @@spid"));
  // The second argument makes the server wait up to 10000 milliseconds for the session to be gone.
  // Without the wait the victim's next statement might still run, and the counts below would
  // depend on timing.
  killer->Execute(QStringLiteral("select pg_terminate_backend(") + spid + QStringLiteral(", 10000)"));
  const QString cause = QStringLiteral("terminating connection due to administrator command");
  int sent = 0;
  // Counts statements of the victim alone; those of other connections are passed over by comparing
  // the pointer.
  ado::SetStatementObserver([&](const ado::StatementEvent& e) {
    if (e.connection == victim.get()) ++sent;
  });
  // The first call finds out that the session has ended. The other three, the transaction calls
  // among them, must fail with the same kept text and without reaching the server.
  const std::function<void()> calls[] = {
      [&] { victim->Execute(QStringLiteral("select 1")); }, [&] { victim->Execute(QStringLiteral("select 2")); },
      [&] { victim->CommitTrans(); }, [&] { victim->BeginTrans(); }};
  for (size_t i = 0; i < std::size(calls); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " ran on an ended session";
    } catch (const ado::EConnectionLost& e) {
      EXPECT_EQ(e.Message(), cause) << i;
    }
  }
  // The observer refers to local variables of this test, so it has to be taken off before they go
  // out of scope.
  ado::SetStatementObserver(nullptr);
  EXPECT_EQ(sent, 1);  // only the statement that found the session ended
  EXPECT_FALSE(victim->Connected());
  EXPECT_FALSE(victim->InTransaction());
  // The same object can be opened again and then works on a new session.
  victim->Open();
  EXPECT_EQ(scalarText(*victim, QStringLiteral("select 3")), QStringLiteral("3"));
}

TEST(AdoConnection, SessionCatalogueShowsProgramProcessAndHost) {
  TestLedger ledger(QStringLiteral("ado_cat"));
  auto c = connect(ledger.ConnectionString());
  // The catalogue gives the client's process as text, hence the conversion for the comparisons
  // below.
  const QString pid = QString::number(QCoreApplication::applicationPid());
  EXPECT_EQ(scalarText(*c, QStringLiteral("select hostprocess from master.dbo.sysprocesses where spid = (select "
                                          "@@spid) and program_name = '") +
                               kProgram + u'\''),
            pid);
  ado::TRecordsetPtr rs = c->Execute(QStringLiteral(
      "select program_name, hostname, DB_NAME( dbid) from master.dbo.sysprocesses where spid = (select @@spid)"));
  ASSERT_TRUE(rs && rs->Rows.size() == 1);
  EXPECT_EQ(rs->Rows[0][0].toString(), kProgram);
  EXPECT_EQ(rs->Rows[0][1].toString(), QSysInfo::machineHostName());
  EXPECT_EQ(rs->Rows[0][2].toString(), ledger.Name());

  // Without an application name the session still carries its process.
  QString anonymous = ledger.ConnectionString();
  // Removes nothing if the ledger's connection string spells the attribute differently; the check
  // for an empty program name would then fail.
  anonymous.remove(QStringLiteral("Application Name=Konwerter ZQ-Rovel;"));
  auto other = connect(anonymous);
  rs = other->Execute(QStringLiteral(
      "select program_name, hostprocess from master.dbo.sysprocesses where spid = (select @@spid)"));
  ASSERT_TRUE(rs && rs->Rows.size() == 1);
  EXPECT_EQ(rs->Rows[0][0].toString(), QString());
  EXPECT_EQ(rs->Rows[0][1].toString(), pid);
}

// The session-ending step: the process list with its subqueries, the other
// copy's sessions by host process and program, and "kill" for each.
TEST(AdoConnection, SessionEndingStatementsFindAndEndTheOtherCopy) {
  TestLedger ledger(QStringLiteral("ado_end"));
  auto own = connect(ledger.ConnectionString());
  auto other = connect(ledger.ConnectionString());
  // Both connections belong to this test process and so share one host process; the second plays
  // the other copy of the program.
  const QString ownProcess = scalarText(
      *own, QStringLiteral("select hostprocess from master.dbo.sysprocesses where spid = (select @@spid) and "
                           "program_name = 'Konwerter ZQ-Rovel'"));
  ASSERT_NE(ownProcess, QStringLiteral("<none>"));
  ado::TRecordsetPtr list = own->Execute(QStringLiteral(
      "select distinct p.hostprocess, DB_NAME( p.dbid), p.hostname, "
      "(select top 1 b.spid from master.dbo.sysprocesses b with (nolock) where b.blocked in (select s.spid from "
      "master.dbo.sysprocesses s where s.hostprocess = p.hostprocess and s.dbid = p.dbid)), "
      "(select top 1 w.spid from master.dbo.sysprocesses w where w.hostprocess = p.hostprocess and w.dbid = p.dbid and "
      "w.waittime > 0 order by w.spid), "
      "(select top 1 p.hostprocess from master.dbo.sysprocesses l where l.hostprocess = p.hostprocess and "
      "l.waittime > 60000), "
      "(select min(i.login_time) from master.dbo.sysprocesses i where i.hostprocess = p.hostprocess and i.dbid = "
      "p.dbid), "
      "(select max(j.last_batch) from master.dbo.sysprocesses j where j.hostprocess = p.hostprocess and j.dbid = "
      "p.dbid), p.loginame, p.program_name "
      "from master.dbo.sysprocesses as p with (nolock) where p.hostname <> ''"));
  ASSERT_NE(list, nullptr);
  // Ten columns are selected, and the row check below relies on the order: 0 is the process, 1 the
  // database and 9 the program. The subqueries between them only have to run; their values depend
  // on what else the server is doing.
  ASSERT_EQ(list->Columns.size(), 10);
  bool listed = false;
  for (const auto& row : list->Rows)
    listed |= row[0].toString() == ownProcess && row[1].toString() == ledger.Name() && row[9].toString() == kProgram;
  EXPECT_TRUE(listed);

  const QString otherSpid = scalarText(*other, QStringLiteral("select @@spid"));
  ado::TRecordsetPtr spids = own->Execute(
      QStringLiteral("select spid from master.dbo.sysprocesses where hostprocess = '%1' and program_name = '%2'")
          .arg(ownProcess, kProgram));
  ASSERT_NE(spids, nullptr);
  QStringList found;
  for (const auto& row : spids->Rows) found << row[0].toString();
  // The list also holds the session that asked for it, as both have the same process and program.
  // Only the other one may be killed, or the test would end its own connection.
  EXPECT_TRUE(found.contains(otherSpid));
  own->Execute(QStringLiteral("kill ") + otherSpid);
  EXPECT_THROW(other->Execute(QStringLiteral("select 1")), EDatabaseError);
}

// A go-between on a socket of its own that carries sessions to the stand-in
// one after the other and drops the "options" of each session's start, as
// connection poolers may: the session then has the database's settings.
class OptionDroppingRelay {
public:
  // The socket is bound and listening before the thread starts, so a client that connects right
  // after construction waits in the queue even if accept has not been called yet.
  explicit OptionDroppingRelay(const StandIn& target) : target_(target) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un own = address(dir_.path());
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&own), sizeof own) != 0 || listen(listener_, 4) != 0)
      throw std::runtime_error("the relay cannot listen");
    thread_ = std::thread([this] {
      // Serves one client at a time until accept fails, which is how the destructor ends the
      // thread. The loop closes each client, so serve must not.
      for (int client; (client = accept(listener_, nullptr, nullptr)) >= 0; close(client)) serve(client);
    });
  }
  ~OptionDroppingRelay() {
    // The order matters: shutdown wakes the thread out of accept, join waits for it, and only then
    // is the descriptor closed, so its number cannot be reused while the thread still holds it. A
    // session still being carried would keep join waiting.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  // A connection string to the database through the relay.
  QString ConnectionString(const QString& database) const {
    // Only the directory differs from the server's own address. The port must be the same one, as
    // it is part of the socket file's name.
    return StandIn{dir_.path(), target_.port}.ConnectionString(database);
  }

private:
  sockaddr_un address(const QString& dir) const {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The client library looks for a socket file with this name in the directory it is given as
    // host, for example .s.PGSQL.5432 for port 5432. The copy is cut to the size of sun_path and
    // always ended by a zero.
    qstrncpy(a.sun_path, QStringLiteral("%1/.s.PGSQL.%2").arg(dir).arg(target_.port).toLocal8Bit().constData(),
             sizeof a.sun_path);
    return a;
  }
  static bool readAll(int fd, char* data, size_t n) {
    // A socket may deliver fewer bytes than asked for, so reading goes on until all n are there.
    // An error or the end of the stream gives false.
    for (ssize_t got; n > 0; data += got, n -= static_cast<size_t>(got))
      if ((got = read(fd, data, n)) <= 0) return false;
    return true;
  }
  static bool writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    // Repeats for the rest when write takes only a part of the data.
    for (qsizetype n = data.size(), put; n > 0; p += put, n -= put)
      if ((put = write(fd, p, static_cast<size_t>(n))) <= 0) return false;
    return true;
  }
  void serve(int client) {
    // The start of a session: its length, the protocol, then names and
    // values ended by zeros, and one more zero.
    char head[4];
    if (!readAll(client, head, 4)) return;
    const quint32 length = qFromBigEndian<quint32>(head);
    // The length counts its own four bytes, so with the protocol number 8 is the least possible.
    // The upper limit keeps a nonsensical length from turning into a huge buffer.
    if (length < 8 || length > 10000) return;
    QByteArray body(static_cast<qsizetype>(length) - 4, '\0');
    if (!readAll(client, body.data(), static_cast<size_t>(body.size()))) return;
    QByteArray start = body.left(4);
    const QList<QByteArray> fields = body.mid(4).split('\0');
    // Names stand at even places and values at odd ones, and an empty name marks the end. With
    // "user, jan, options, -c x" the first pair is copied, the second skipped, and the empty piece
    // after them stops the loop. Stepping by two keeps an empty value from being taken for that
    // end.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
      if (fields[i].isEmpty()) break;
      if (fields[i] == "options") continue;
      start += fields[i] + '\0' + fields[i + 1] + '\0';
    }
    start += '\0';
    char size[4];
    // Dropping a pair shortens the packet, so the length is worked out anew, again with four bytes
    // for itself. With the old length the server would wait for bytes that never come.
    qToBigEndian<quint32>(static_cast<quint32>(start.size() + 4), size);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un to = address(target_.socketDir);
    // The one-argument connect above hides the socket function from ordinary lookup inside this
    // namespace. The call still finds it through its sockaddr argument, whose type belongs to the
    // global namespace.
    if (connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        writeAll(server, QByteArray(size, 4) + start)) {
      // After the start, bytes are passed on both ways without being looked at.
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      char buffer[8192];
      while (poll(ends, 2, -1) > 0) {
        // One side is served per round, the client first. If both are ready, the server's data
        // stays in its socket and is found by the next poll.
        const int from = (ends[0].revents & (POLLIN | POLLHUP)) ? 0 : 1;
        const ssize_t n = read(ends[from].fd, buffer, sizeof buffer);
        // When either side ends or fails, the session is over for both: the server's socket is
        // closed below and the client's by the accept loop.
        if (n <= 0 || !writeAll(ends[1 - from].fd, QByteArray(buffer, n))) break;
      }
    }
    close(server);
  }

  StandIn target_;
  QTemporaryDir dir_;
  int listener_ = -1;
  std::thread thread_;
};

// The engine sets standard_conforming_strings on for its sessions, over a
// database's own setting; a session that does not have it on is refused.
TEST(AdoConnection, SessionWithoutStandardConformingStringsIsRefused) {
  TestLedger ledger(QStringLiteral("ado_conforming"));
  // A database setting applies to sessions started later, so it has to be made before either
  // connection opens. With it off, backslashes in plain literals are escapes, and a path such as
  // 'C:\dane' would be stored as something else.
  ledger.Exec(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off").arg(ledger.Name()));
  auto direct = connect(ledger.ConnectionString());
  EXPECT_EQ(scalarText(*direct, QStringLiteral("show standard_conforming_strings")), QStringLiteral("on"));

  OptionDroppingRelay relay(ledger.Server());
  // Declared after the relay and so destroyed before it. The relay's destructor joins its thread,
  // which stays in serve for as long as a session is being carried.
  TADOConnection relayed;
  relayed.ConnectionString = relay.ConnectionString(ledger.Name());
  try {
    relayed.Open();
    ADD_FAILURE() << "a session without standard_conforming_strings was opened";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Sesja serwera bazy danych ma standard_conforming_strings \"off\" zamiast \"on\": "
                             "ukośniki w tekstach nie byłyby odczytane tak, jak czyta je program"));
  }
  EXPECT_FALSE(relayed.Connected());
  // The same way to a database with the server's default.
  ledger.Exec(QStringLiteral("alter database \"%1\" reset standard_conforming_strings").arg(ledger.Name()));
  // The same relay and the same connection object succeed now, so the refusal came from the
  // setting and not from the missing options. It also shows that a refused Open can simply be
  // repeated.
  relayed.Open();
  EXPECT_EQ(scalarText(relayed, QStringLiteral("show standard_conforming_strings")), QStringLiteral("on"));
}

// ---------------------------------------------------------------------------
// Logins

TEST(AdoLogin, OperatingSystemLoginIsTheOsUser) {
  TestLedger ledger(QStringLiteral("ado_os"));
  auto c = connect(ledger.ConnectionString());
  EXPECT_EQ(scalarText(*c, QStringLiteral("select current_user")), osUser());
  EXPECT_EQ(scalarText(*c, QStringLiteral("select DB_NAME()")), ledger.Name());
}

// Without Windows authentication and without a user name there is no login;
// the client library must not fall back to the operating system's user.
TEST(AdoLogin, NeitherWindowsAuthenticationNorAUserIsRefused) {
  TestLedger ledger(QStringLiteral("ado_nouser"));
  const StandIn& s = ledger.Server();
  // Starts with a semicolon so that it ends the attribute before it; after "User ID=" this leaves
  // the user name empty.
  const QString rest = QStringLiteral(";Initial Catalog=") + ledger.Name() + QStringLiteral(";Data Source=") +
                       s.DataSource() + QStringLiteral(";Application Name=") + kProgram;
  // Four ways of naming nobody: an empty user, a password without a user, integrated security
  // switched off, and an ODBC string with an empty UID. All must give the same message, and should
  // a login succeed, the failure text says as whom.
  for (const QString& text :
       {QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;Password=;User ID=") + rest,
        QStringLiteral("Provider=SQLOLEDB.1;Password=geheim") + rest,
        QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=no") + rest,
        QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQL Server;SERVER=") + s.DataSource() +
            QStringLiteral(";UID=;PWD=;APP=Konwerter ZQ-Rovel;DATABASE=") + ledger.Name() +
            QStringLiteral("\";Network=dbmssocn")}) {
    TADOConnection c;
    c.ConnectionString = text;
    try {
      c.Open();
      ADD_FAILURE() << "logged in as " << scalarText(c, QStringLiteral("select current_user")).toStdString() << ": "
                    << text.toStdString();
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Login failed for user ''.")) << text.toStdString();
    }
    EXPECT_FALSE(c.Connected());
  }
}

// The application name reaches the session catalogue as it was written.
TEST(AdoLogin, ApplicationNameIsNeverFormatted) {
  TestLedger ledger(QStringLiteral("ado_appname"));
  // Each name has percent signs that some formatting step could take for its own: an escaped
  // character, numbered places as QString::arg fills them, and "%n".
  for (const QString& name : {QStringLiteral("A%2B"), QStringLiteral("%1%3%L1%%"), QStringLiteral("Konwerter %n")}) {
    QString text = ledger.ConnectionString();
    text.replace(kProgram, ado::QuoteConnectionValue(name));
    // Makes sure the name really went into the string; otherwise the login would go through under
    // the usual name and test nothing.
    ASSERT_TRUE(text.contains(name)) << text.toStdString();
    auto c = connect(text);
    // The session's name is the application name, "##", the process id, "@" and the host. Here arg
    // works on the suffix alone, since applied to the whole it would fill the "%1" inside the
    // tested name.
    EXPECT_EQ(scalarText(*c, QStringLiteral("select current_setting('application_name')")),
              name + QStringLiteral("##%1@").arg(QCoreApplication::applicationPid()) + QSysInfo::machineHostName());
  }
}

// The label names the test instance as well, so it must be unique and made of letters, digits or
// underscores.
struct PasswordCase {
  const char* label;
  const char* password;
};

// Has a failing test print the label in place of the raw bytes of the two pointers.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.label; }

class AdoPasswordLogin : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(AdoPasswordLogin, ConnectsAsThatOneValue) {
  TestLedger ledger(QStringLiteral("ado_pw"));
  const QString password = QString::fromUtf8(GetParam().password);
  LoginRole role(password);
  auto c = connect(loginString(ledger.Server(), role.Name(), password, ledger.Name()));
  EXPECT_EQ(scalarText(*c, QStringLiteral("select current_user")), role.Name());
  // Tells whether part of the password was read as an attribute: "x;Initial Catalog=master;" taken
  // apart would lead to master and not to the ledger.
  EXPECT_EQ(scalarText(*c, QStringLiteral("select DB_NAME()")), ledger.Name());
}

// Apart from the plain one, each password has something a connection string could trip over:
// separators with a whole attribute, both kinds of quotes, a backslash before an apostrophe, and
// blanks at both ends that trimming would remove.
INSTANTIATE_TEST_SUITE_P(Passwords, AdoPasswordLogin,
                         ::testing::Values(PasswordCase{"plain", "Tajne123"},
                                           PasswordCase{"attributes", "x;Initial Catalog=master;"},
                                           PasswordCase{"quotes", "p\"q'r;s=t"},
                                           PasswordCase{"backslash", "a\\' b"},
                                           PasswordCase{"blanks", " spacje "}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(AdoLogin, WrongPasswordFailsWithTheServersMessage) {
  TestLedger ledger(QStringLiteral("ado_badpw"));
  LoginRole role(QStringLiteral("dobre"));
  TADOConnection c;
  c.ConnectionString = loginString(ledger.Server(), role.Name(), QStringLiteral("złe"), ledger.Name());
  try {
    c.Open();
    FAIL() << "connected with a wrong password";
  } catch (const EDatabaseError& e) {
    // Only this part of the server's message is compared, as the text around it may name the role,
    // which differs from run to run.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("password authentication failed"))) << e.what();
  }
  EXPECT_FALSE(c.Connected());
}

// A server name that tries to add attributes of its own stays one (wrong)
// server name: the connection fails instead of reaching another database.
TEST(AdoLogin, ServerNameCannotAddAttributes) {
  TestLedger ledger(QStringLiteral("ado_srv"));
  const StandIn& s = ledger.Server();
  // Both places are numbered 1, so the single arg call puts the data source into each. The quote
  // after the first tries to close the quoted value early.
  const QString injected = QStringLiteral("%1\";Initial Catalog=master;Data Source=%1").arg(s.DataSource());
  for (const QString& server : {injected, s.DataSource() + QStringLiteral(";Initial Catalog=master"),
                                s.socketDir + QStringLiteral("'x,") + QString::number(s.port)}) {
    SCOPED_TRACE(server.toStdString());
    TADOConnection c;
    c.ConnectionString = loginString(s, osUser(), QString(), ledger.Name(), server);
    // The parsed database is checked apart from the failing Open, which alone could also have
    // failed after the name had been changed to master.
    EXPECT_EQ(ado::ParseConnectionSpec(c.ConnectionString).database, ledger.Name());
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
  }
}

// Database and application names go to the server as values too.
TEST(AdoLogin, DatabaseAndApplicationNamesCannotAddParameters) {
  TestLedger ledger(QStringLiteral("ado_names"));
  const StandIn& s = ledger.Server();
  for (const char* database : {"dbname=master", "master' host='/nowhere", "postgresql:///master"}) {
    SCOPED_TRACE(database);
    TADOConnection c;
    c.ConnectionString = loginString(s, osUser(), QString(), QString::fromUtf8(database));
    EXPECT_THROW(c.Open(), EDatabaseError);
  }
  // If the apostrophes ended the value, the session would go to master and get a time limit of one
  // millisecond. The ledger's name and the full text in the catalogue show that it stayed one
  // value.
  const QString app = QStringLiteral("x' dbname='master' options='-c statement_timeout=1");
  auto c = connect(QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=%1;Data Source=%2;"
                                  "Application Name=%3")
                       .arg(ledger.Name(), s.DataSource(), ado::QuoteConnectionValue(app)));
  EXPECT_EQ(scalarText(*c, QStringLiteral("select DB_NAME()")), ledger.Name());
  EXPECT_EQ(scalarText(*c, QStringLiteral("select program_name from master.dbo.sysprocesses where spid = @@spid")),
            app);
}

}  // namespace
