-- Tables of a ledger database. Text is citext (compared without letter case),
-- amounts numeric(19,4), dates timestamp, flags and masks integer.

create table RV_rodzaj_dzialalnosci (
  id                 integer primary key,
  nazwa_dzialalnosci citext
);

create table firma (
  id_firmy                    integer primary key,
  nazwa                       citext,
  nazwa_pelna                 citext,
  nip                         citext,
  rv_id_rodzaju               integer,
  Rovel                       integer not null default 1,
  RV_SPOSOB_KSIEGOWANIA_MARZY integer default 0,
  platnik_vat                 integer default 1,
  rv_miesiac_aktualny         timestamp
);

create table kraje (
  SYM_KRAJU citext primary key,
  NAZWA     citext,
  KRAJUE    integer not null default 0
);

create table waluty (
  SYM_WALUTY     citext primary key,
  SYM_KRAJU      citext,
  NAZWA          citext,
  MNOZNIK_WALUTY integer not null default 1
);

create table banki (
  id_banku    integer primary key,
  nazwa       citext,
  numer_banku citext
);

create table kontrahent (
  id_kontrahenta integer primary key,
  id_firmy       integer not null,
  ID_RACHUNKU    integer not null default 0,
  NAZWA          citext,
  NAZWA_PELNA    citext,
  NIP            citext,
  KOD_POCZTOWY   citext,
  MIEJSCOWOSC    citext,
  ULICA_LOKAL    citext,
  NIPl           citext,
  SYM_KRAJU      citext,
  PLATNIK_VAT    integer not null default 0,
  UWAGI          citext,
  ODBIORCA       integer not null default 0,
  DOSTAWCA       integer not null default 0,
  KontrahentUE   integer not null default 0,
  PESEL          citext,
  STATUS         integer not null default 0
);
create index kontrahent_firma_nipl on kontrahent (id_firmy, nipl);
create index kontrahent_firma_nazwa on kontrahent (id_firmy, nazwa);
create index kontrahent_firma_pesel on kontrahent (id_firmy, pesel);

create table RV_rejestr_vat (
  id                         integer primary key,
  nazwa                      citext,
  id_firmy                   integer not null,
  rodzaj_dokumentu           integer not null default 1,
  marza                      integer default 0,
  WARIANT_VAT7               integer,
  PRZENIESIENIE_ZAPISU       integer not null default 0,
  TRYB_ODLICZENIA            integer not null default 0,
  Rodzaj_Dokumentu_Tekst     citext,
  Przeniesienie_Zapisu_Tekst citext,
  Wariant_VAT7_Tekst         citext,
  Tryb_Odliczenia_Tekst      citext
);

create table rv_grupa_klasyfikacji (
  ID       integer primary key,
  NAZWA    citext,
  ID_FIRMY integer
);

create table RV_klasyfikacja (
  ID                    integer primary key,
  ID_KORZENIA           integer not null default 0,
  ID_GRUPY_KLASYFIKACJI integer,
  NAZWA                 citext,
  POZIOM                integer not null default 1
);

create table RV_ZAPIS (
  ID                       integer primary key,
  ID_KONTRAHENTA           integer,
  ID_FIRMY                 integer not null,
  OPIS_ZDARZENIA           citext,
  ID_REJESTRU_VAT          integer,
  DATA_ZAPISU              timestamp,
  DATA_ODBIORU_FAKTURY     timestamp,
  DATA_NALICZENIA_VAT      timestamp,
  DATA_WYSTAWIENIA_FAKTURY timestamp,
  NR_DOKUMENTU             citext,
  MIESIAC_ODLICZENIA_VAT   timestamp,
  KOLUMNA                  integer,
  NR_ZAPISU_KSIEGI         integer,
  NR_ZAPISU_REJESTRU       integer,
  KOD_STAWKI               citext,
  WARTOSC_NETTO            numeric(19,4),
  WARTOSC_VAT              numeric(19,4),
  Przeliczaj               integer,
  KWOTA_ZAPISU             numeric(19,4),
  KOREKTA                  integer,
  ODLICZENIE_VAT           integer,
  NETTOBRUTTO              integer,
  UWAGI                    citext,
  Kontrahent_Nip           citext,
  Kontrahent_Nazwa         citext,
  Kontrahent_Adres         citext,
  ID_Samochodu             integer,
  Bez_VAT                  integer,
  Data_Uzyskania_Przychodu timestamp,
  Zakup_Paliwa             integer,
  Tax_Free                 integer,
  Typ_Kontrahenta          citext,
  n22 numeric(19,4), v22 numeric(19,4),
  n12 numeric(19,4), v12 numeric(19,4),
  n7  numeric(19,4), v7  numeric(19,4),
  n3  numeric(19,4), v3  numeric(19,4),
  n5  numeric(19,4), v5  numeric(19,4),
  n5n numeric(19,4), v5n numeric(19,4),
  n8  numeric(19,4), v8  numeric(19,4),
  n23 numeric(19,4), v23 numeric(19,4),
  n4  numeric(19,4), v4  numeric(19,4),
  Marza                    integer,
  MarzaSprzedaz            numeric(19,4),
  MarzaZakup               numeric(19,4),
  Sposob_Ksiegowania_Marzy integer,
  n0  numeric(19,4),
  n0e numeric(19,4),
  nzw numeric(19,4),
  nnp numeric(19,4),
  ndk numeric(19,4),
  wartosc                  numeric(19,4),
  pozostalo                numeric(19,4),
  nie_rozliczaj            integer,
  data_platnosci           timestamp,
  kierunek                 integer,
  mp                       integer,
  wartosc_kolumny1         numeric(19,4),
  typ_vat                  integer,
  trojstronna              integer,
  NR_DOKUMENTU_PIERWOTNEGO citext
);
-- The duplicate check of an import finds a document by company and number.
-- No other index may serve a look-up by the company alone: a vacuum during an
-- import counts only the committed entries, the planner then believes the
-- company tiny while the import fills it, and any index that starts with the
-- company looks as cheap as this one while it reads all of the company's
-- entries for every entry written.
create index rv_zapis_firma_dokument on RV_ZAPIS (ID_FIRMY, NR_DOKUMENTU);
-- Reads by date, such as a period's entries; without the company, so that no
-- look-up by the company alone can take it.
create index rv_zapis_data on RV_ZAPIS (DATA_ZAPISU);
-- The numbering procedure reads the largest number of a year or a month; these
-- let it find that number without reading the period's entries. Partial, so
-- that only the procedure's queries (which ask for a number that is not null)
-- can use them.
create index rv_zapis_nr_ksiegi on RV_ZAPIS (ID_FIRMY, date_trunc('year', DATA_ZAPISU), NR_ZAPISU_KSIEGI)
  where NR_ZAPISU_KSIEGI is not null;
create index rv_zapis_nr_rejestru on RV_ZAPIS (ID_FIRMY, ID_REJESTRU_VAT, date_trunc('month', MIESIAC_ODLICZENIA_VAT),
                                               NR_ZAPISU_REJESTRU)
  where NR_ZAPISU_REJESTRU is not null;

-- A negative id_klasyfikacji names a classification group, a positive one a
-- classification.
create table rv_klasyfikacja_zapisu (
  id              integer not null,
  id_klasyfikacji integer not null,
  primary key (id, id_klasyfikacji)
);

-- Bank accounts take identity keys; the program reads the new key back.
create table rachunek_firmy (
  id_rachunku     integer generated by default as identity primary key,
  ID_FIRMY        integer not null,
  ID_BANKU        integer,
  SYM_WALUTY      citext,
  NUMER_RACHUNKU  citext,
  AKTYWNY         integer not null default 1,
  KOD_RACHUNKU    integer not null default 0,
  NAZWA           citext,
  LK              citext
);

create table rachunek_kontrahenta (
  id_rachunku     integer generated by default as identity primary key,
  ID_KONTRAHENTA  integer not null,
  ID_BANKU        integer,
  SYM_WALUTY      citext,
  NUMER_RACHUNKU  citext,
  AKTYWNY         integer not null default 1,
  NAZWA           citext,
  LK              citext
);

create table rv_rachunek_udzialowca (
  id_rachunku     integer generated by default as identity primary key,
  ID_UDZIALOWCA   integer not null,
  ID_BANKU        integer,
  SYM_WALUTY      citext,
  NUMER_RACHUNKU  citext,
  AKTYWNY         integer not null default 1,
  KOD_RACHUNKU    integer not null default 0,
  NAZWA           citext,
  LK              citext
);

create table rachunek_urzedu (
  id_rachunku     integer generated by default as identity primary key,
  ID_URZEDU       integer not null,
  ID_BANKU        integer,
  SYM_WALUTY      citext,
  NUMER_RACHUNKU  citext,
  AKTYWNY         integer not null default 1,
  NAZWA           citext,
  LK              citext
);

create table rachunek_pracownika (
  id_rachunku     integer generated by default as identity primary key,
  ID_PRACOWNIKA   integer not null,
  ID_BANKU        integer,
  SYM_WALUTY      citext,
  NUMER_RACHUNKU  citext,
  AKTYWNY         integer not null default 1,
  NAZWA           citext,
  LK              citext
);

-- Server-side key counters. Each counter is a sequence, because an import
-- keeps its transaction open for the whole file: a counter row updated once
-- per entry would pile up row versions that nothing may remove until the
-- import ends, and every call would read them all. RV_MaxValues (050) shows
-- the counters as rows.
create table rv_counter (
  id  integer primary key,
  seq regclass not null
);
