// Transact-SQL to PostgreSQL, offline: what each statement form becomes.
#include <gtest/gtest.h>

#include "platform/ado/Ado.h"
#include "fixtures/CaseName.h"

namespace {

// One row of the rewrite table: a Transact-SQL text and the PostgreSQL statements it must turn
// into, in the order they are to run. The list is there because one text can give several
// statements, as with the insert followed by select @@identity, or none, as with an empty text or
// a lone comment.
struct Case {
  const char* tsql;
  QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the statement when a row fails.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.tsql; }

class Rewrite : public ::testing::TestWithParam<Case> {};

TEST_P(Rewrite, GivesThePostgresStatements) {
  const Case& c = GetParam();
  // The whole list is compared, so the number of statements, their order and their spacing all
  // count. The first row keeps its double blank before year(...), which shows that text outside a
  // rewritten part is copied as it stands.
  EXPECT_EQ(ado::RewriteForPostgres(QString::fromUtf8(c.tsql)), c.expected);
}

// A top count becomes a limit at the end of the select that owns it, not at the end of the text.
// In "select top 1 a from t where b in (select top 2 c from u where (d > 0))" the inner limit 2
// goes before the parenthesis that closes the subquery, past the balanced (d > 0), and limit 1
// goes last. A select with @@identity after an insert is split off as lastval(), while a select
// that feeds the insert stays in it. Calls to isnull and the & operator pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    StatementForms, Rewrite,
    ::testing::Values(
        Case{"select top 1 ID from rv_zapis with (nolock) where ID_Firmy = 3 and NR_DOKUMENTU = 'FV 1/24' and "
             "id_kontrahenta = 7 and  year(data_zapisu) = 2024",
             {"select ID from rv_zapis where ID_Firmy = 3 and NR_DOKUMENTU = 'FV 1/24' and id_kontrahenta = 7 and  "
              "year(data_zapisu) = 2024 limit 1"}},
        Case{"select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA with (nolock) where ID_FIRMY=3",
             {"select RV_SPOSOB_KSIEGOWANIA_MARZY from FIRMA where ID_FIRMY=3"}},
        Case{"select f.id_firmy, f.nazwa from firma as f WITH (NOLOCK) where f.Rovel = 1",
             {"select f.id_firmy, f.nazwa from firma as f where f.Rovel = 1"}},
        Case{"select * from t with (nolock, index(ix_t)) where a = 1", {"select * from t where a = 1"}},
        Case{"RV_Max 8", {"select * from RV_Max(8)"}},
        Case{"exec RV_Max 10", {"select * from RV_Max(10)"}},
        Case{"EXECUTE dbo.RV_Max 11", {"select * from dbo.RV_Max(11)"}},
        Case{"exec RV_Odswiez", {"select * from RV_Odswiez()"}},
        Case{"RV_NrKsiegowaniaPobierz 3,5,0,'20240131','20240130','20240129','20240101'",
             {"select * from RV_NrKsiegowaniaPobierz(3,5,0,'20240131','20240130','20240129','20240101')"}},
        Case{"kill 4711", {"select pg_terminate_backend(4711)"}},
        Case{"select hostprocess from master.dbo.sysprocesses where spid = (select @@spid) and program_name = "
             "'Konwerter ZQ-Rovel'",
             {"select hostprocess from dbo.sysprocesses where spid = (select pg_backend_pid()) and program_name = "
              "'Konwerter ZQ-Rovel'"}},
        Case{"insert into rachunek_firmy (ID_FIRMY, NAZWA) values( 3, 'a') select @@identity",
             {"insert into rachunek_firmy (ID_FIRMY, NAZWA) values( 3, 'a')", "select lastval()"}},
        Case{"insert into t (a) values (1), (2)\nselect @@IDENTITY", {"insert into t (a) values (1), (2)", "select lastval()"}},
        // An insert from a select is one statement.
        Case{"insert into t (a) select top 2 a from u order by a", {"insert into t (a) select a from u order by a limit 2"}},
        Case{"select distinct top 5 a from t order by a", {"select distinct a from t order by a limit 5"}},
        Case{"select top (3) a from t", {"select a from t limit (3)"}},
        Case{"select a, (select top 1 b from u where u.x = t.x order by b desc) as c from t",
             {"select a, (select b from u where u.x = t.x order by b desc limit 1) as c from t"}},
        Case{"select top 1 a from t where b in (select top 2 c from u where (d > 0))",
             {"select a from t where b in (select c from u where (d > 0) limit 2) limit 1"}},
        Case{"select a from t; select b from u;", {"select a from t", "select b from u"}},
        Case{" update RV_ZAPIS set NR_DOKUMENTU_PIERWOTNEGO = 'K/1' where NR_DOKUMENTU = 'F/1' and ID_FIRMY = 3",
             {"update RV_ZAPIS set NR_DOKUMENTU_PIERWOTNEGO = 'K/1' where NR_DOKUMENTU = 'F/1' and ID_FIRMY = 3"}},
        Case{"select id,nazwa from RV_rejestr_vat where id_firmy = 3 and rodzaj_dokumentu & 1 > 0 and "
             "isnull(marza,0)=0 and WARIANT_VAT7 = 1 and PRZENIESIENIE_ZAPISU & 2> 0",
             {"select id,nazwa from RV_rejestr_vat where id_firmy = 3 and rodzaj_dokumentu & 1 > 0 and "
              "isnull(marza,0)=0 and WARIANT_VAT7 = 1 and PRZENIESIENIE_ZAPISU & 2> 0"}},
        Case{"select isnull(max(id_kontrahenta),0) from RV_V_kontrahent",
             {"select isnull(max(id_kontrahenta),0) from RV_V_kontrahent"}},
        Case{"with x as (select 1 as a) select a from x", {"with x as (select 1 as a) select a from x"}},
        Case{"select min(datediff(ss, l.last_batch, getdate())) from t l",
             {"select min(datediff('ss', l.last_batch, getdate())) from t l"}},
        Case{"select DATEDIFF( day ,a,b), datediff from t", {"select DATEDIFF( 'day' ,a,b), datediff from t"}},
        Case{"", {}},
        Case{"  -- nothing but a comment\n", {}}),
    [](const auto& info) { return CaseName(info.index, info.param.tsql); });

// Text inside literals, quoted names and comments is never rewritten.
class Untouched : public ::testing::TestWithParam<const char*> {};

// Each row is at once the input and the expected result, so a new row needs only the text that
// must survive.
TEST_P(Untouched, PassesUnchanged) {
  const QString text = QString::fromUtf8(GetParam());
  // The expected list has exactly one element, so this also checks that nothing is split. In
  // "select N'kill 1; select 2'" the semicolon lies inside the literal, and cutting there would
  // give two broken statements.
  EXPECT_EQ(ado::RewriteForPostgres(text), QStringList{text});
}

// Several rows pair with a rewrite in the table above: master.dbo. loses its first part there, but
// the quoted "master".dbo.x keeps it here. The doubled apostrophe in 'it''s top 1 with (nolock)'
// must not end the literal, or the rest would be read as code.
INSTANTIATE_TEST_SUITE_P(
    Literals, Untouched,
    ::testing::Values("select 'select top 1 x from y with (nolock)' as a",
                      "select 'kill 5', 'exec RV_Max 8', '@@spid', '@@identity', 'master.dbo.sysprocesses'",
                      "select N'kill 1; select 2'",
                      "insert into kraje (SYM_KRAJU, NAZWA) values ( 'PL', 'Polska select @@identity')",
                      "select 'it''s top 1 with (nolock)'",
                      "select a /* select top 1 with (nolock) master.dbo. @@spid */ from t -- kill 1",
                      "select \"top\" from t",
                      "select [top], \"master\".dbo.x from t",
                      "select x::integer from t",
                      "update kontrahent set id_rachunku=0 where ID_kontrahenta=5 and id_rachunku < 1"),
    [](const auto& info) { return CaseName(info.index, info.param); });

}  // namespace
