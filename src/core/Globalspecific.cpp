/*
 * Holds the fixed descriptor tables for the ledger database and finds a table descriptor by its
 * numeric id. GetBrowserInfo scans Browsers from the top and hands out a pointer into the array,
 * so row order decides which of two rows with the same id is found. BrowserColumns and
 * BrowserRelations name descriptors by id too, but the lookup does not read them. The arrays are
 * filled during static initialization, so a static initializer in another unit must not count on
 * them. The four records at the end are the only data here that can change at run time.
 */
#include "core/Globalspecific.h"

#include "platform/MessageBox.h"

using namespace Qt::StringLiterals;

// The id, not the table name, tells rows apart: rv_zapis stands under 8, 102, 103 and 111. Where
// an id repeats, the lookup answers with the earlier row, so 59 gives the one with Flag 19 and not
// the one with -1. Row 8 uses the second constructor, which takes an int before the status and
// sets Flag to 0, where most rows have -1. In row 113 the key r.id relies on the alias r in the
// table text, so the two change together. BrowsersCount must equal the number of rows: bInfo has
// no default constructor to fill a gap.
const bInfo Browsers[BrowsersCount] = {
    bInfo(1, u"RV_udzialowiec"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(3, u"firma"_s, u"id_firmy"_s, u"STATUS"_s, 13),
    bInfo(4, u"RV_V_kontrahent"_s, u"id_kontrahenta"_s, u"STATUS"_s, 8),
    bInfo(137, u"RV_V_KONTRAHENCI"_s, u"ID_KONTRAHENTA"_s, u"STATUS"_s, -1),
    bInfo(5, u"urzedy"_s, u"id_urzedu"_s, u"STATUS"_s, -1),
    bInfo(6, u"RV_rejestr_vat"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(7, u"RV_udzialy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(9, u"RV_remanent"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(16, u"RV_pozycja_remanentu"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(10, u"RV_klasyfikacja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(8, u"rv_zapis"_s, u"id"_s, 0, u"STATUS"_s),
    bInfo(11, u"RV_grupa_klasyfikacji"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(12, u"RV_zdarzenie_gospodarcze"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(134, u"RV_zdarzenie_gospodarcze"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(102, u"rv_zapis"_s, u"id"_s, u"STATUS"_s, 0),
    bInfo(14, u"RV_Adres_Udzialowca"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(15, u"Adresy_Firmy"_s, u"id_adresy_firmy"_s, u"STATUS"_s, -1),
    bInfo(17, u"RV_Jednostka_miary"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(19, u"RV_Samochod"_s, u"id"_s, u"STATUS"_s, 16),
    bInfo(20, u"RV_Stawka_za_kilometr"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(21, u"RV_Przejazd"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(22, u"RV_Trasa"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(23, u"RV_Dowod_Wewnetrzny"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(24, u"RV_Pozycja_Dowodu_Wewnetrznego"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(25, u"RV_drzewo_filtrow"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(26, u"RV_filtr"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(27, u"RV_pozycja_filtra"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(28, u"RV_pozycja_ewidencji"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(29, u"RV_ewidencja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(30, u"RV_deklaracja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(99, u"RV_deklaracja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(98, u"RV_Deklaracja p"_s, u"id"_s, u"STATUS"_s, 1),
    bInfo(31, u"RV_srodek_trwaly s"_s, u"id"_s, u"STATUS"_s, 17),
    bInfo(32, u"RV_st_operacja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(33, u"RV_krst"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(34, u"RV_stawka_amortyzacyjna"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(35, u"RV_st_miejsce"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(36, u"RV_dokument_finansowy df"_s, u"ID_Dokumentu_finansowego"_s, u"STATUS"_s, 6),
    bInfo(18, u"RV_uzytkownik"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(38, u"RV_grupa"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(2, u"Banki"_s, u"id_banku"_s, u"STATUS"_s, -1),
    bInfo(39, u"Kraje"_s, u"sym_kraju"_s, u"STATUS"_s, -1),
    bInfo(40, u"Waluty"_s, u"sym_waluty"_s, u"STATUS"_s, -1),
    bInfo(41, u"rachunek_firmy"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(42, u"rachunek_kontrahenta"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(43, u"rv_rachunek_udzialowca"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(44, u"rachunek_urzedu"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(46, u"rachunek_pracownika"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(103, u"rv_zapis"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(45, u"pracownik"_s, u"id_pracownika"_s, u"STATUS"_s, 12),
    bInfo(130, u"rv_adres_typowy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(131, u"RV_HISTORIA_DZIALALNOSCI"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(132, u"RV_HISTORIA_UDZIALOWCA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(46, u"rachunek_pracownika"_s, u"id_rachunku"_s, u"STATUS"_s, -1),
    bInfo(47, u"rv_lista_plac"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(48, u"rv_pozycja_listy_plac"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(49, u"rv_umowa"_s, u"id"_s, u"STATUS"_s, 18),
    bInfo(82, u"rv_deklaracja"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(50, u"adresy_pracownika"_s, u"ID_ADRESY_PRAC"_s, u"STATUS"_s, -1),
    bInfo(133, u"RV_PRACOWNIK_NOTATKI"_s, u"ID"_s, u"STATUS"_s, -1),
    bInfo(51, u"rv_dane_pracownika"_s, u"id_pracownika"_s, u"STATUS"_s, -1),
    bInfo(52, u"rv_swiadczenie"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(53, u"rv_stawka_zus"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(54, u"rv_stawka_pd"_s, u"ID"_s, u"STATUS"_s, -1),
    bInfo(105, u"rv_stawka_pd"_s, u"rok"_s, u"STATUS"_s, -1),
    bInfo(115, u"rv_UWAGI"_s, u"ID"_s, u"STATUS"_s, -1),
    bInfo(106, u"rv_pozycja_listy_plac"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(121, u"RV_V_RACHUNKI_UMOWY_ZT"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(55, u"rv_zrodlo_dw"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(56, u"rv_zasilek_chorobowy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(57, u"rv_inny_dochod"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(58, u"rv_dane_firmy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(59, u"rv_wyposazenie"_s, u"id"_s, u"STATUS"_s, 19),
    bInfo(60, u"rv_dane_firmy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(61, u"rv_dane_firmy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(62, u"rv_dane_firmy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(63, u"rv_v_dokumenty_handlowe"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(111, u"rv_zapis"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(112, u"RV_V_ROZRACHUNKI"_s, u"z.id"_s, u"STATUS"_s, -1),
    bInfo(140, u"RV_ZAPIS"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(64, u"HistoriaMP"_s, u"id_historiamp"_s, u"STATUS"_s, -1),
    bInfo(114, u"RV_D_VATUE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(65, u"RV_STAWKA_WYPADKOWA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(66, u"RV_PODSTAWA_ZUS_UDZIALOWCA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(67, u"RV_SWIADCZENIE_UDZIALOWCA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(113, u"rv_rozrachunek r"_s, u"r.id"_s, u"STATUS"_s, -1),
    bInfo(68, u"rv_platnik_zdrowotnego"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(69, u"rv_st_wydatek"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(94, u"rv_st_dotacje"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(70, u"rv_st_wartosc"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(71, u"RV_ST_PARAMETRY_AMORTYZACJI"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(72, u"RV_SRODEK_TRWALY"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(73, u"rv_dane_firmy"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(74, u"RV_ZALICZKA_RYCZALT"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(75, u"rv_wspolczynnik_odliczenia_vat"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(76, u"RV_ZESTAWIENIE_SPRZEDAZY"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(77, u"RV_FAKTURY"_s, u"id"_s, u"STATUS"_s, 3),
    bInfo(78, u"Kontakt"_s, u"id_kontaktu"_s, u"STATUS"_s, -1),
    bInfo(79, u"RV_DNI_WOLNE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(80, u"RV_ZDARZENIE_ZAPLANOWANE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(81, u"rv_harmonogram"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(59, u"RV_WYPOSAZENIE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(83, u"rv_dokument_powiazany"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(85, u"RV_BIURO"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(84, u"rv_dokument_powiazany"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(86, u"RV_ADRES_BIURA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(88, u"RV_NOTY_KORYGUJACE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(96, u"RV_V_NOTYKORYGUJACE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(90, u"RV_D_PRZEGLADARKA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(89, u"RV_D_PRZEGLADARKA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(91, u"RV_D_PRZEGLADARKA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(92, u"RV_D_PRZEGLADARKA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(93, u"RV_HISTORIA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(95, u"RV_V_POZYCJE_ZESTAWIENIA"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(135, u"RV_PKD"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(138, u"RV_V_HISTORIA2 "_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(139, u"RV_VAT_REJESTR_POZYCJE"_s, u"id"_s, u"STATUS"_s, -1),
    bInfo(136, u"PARDO_ROVEL"_s, u"id"_s, u"STATUS"_s, -1),
};

// The constructor takes the column before the browser id, although the struct stores them the
// other way round: row 200 ties nazwa_krotka to browser 4, with "Nazwa krótka" as its caption.
// Several rows may share a browser id, as 200 to 202 do, and each keeps an ID of its own. The two
// rows with Flag 1 belong to browsers 20 and 30, the ids that stand second in BrowserRelations.
const cInfo BrowserColumns[BrowserColumnsCount] = {
    cInfo(200, u"nazwa_krotka"_s, 4, u"Nazwa krótka"_s, 0),
    cInfo(201, u"nazwa_pelna"_s, 4, u"Nazwa pełna"_s, 0),
    cInfo(202, u"miasto"_s, 4, u"Miasto"_s, 0),
    cInfo(100, u"nazwisko"_s, 1, u"Nazwisko"_s, 0),
    cInfo(101, u"imie_1"_s, 1, u"Imię"_s, 0),
    cInfo(10, u"art_nazwa"_s, 10, u"Nazwa artykulu"_s, 0),
    cInfo(20, u"kat_nazwa"_s, 20, u"Kategoria artykulu"_s, 1),
    cInfo(30, u"typ_nazwa"_s, 30, u"Typ artykulu"_s, 1),
};

// Both relations start from browser 10 and differ in the partner and the column: 20 goes with
// art_id_kategorii, 30 with art_id_typu. The ids are plain numbers that nothing here checks
// against Browsers, so renumbering a descriptor means changing them by hand, in BrowserColumns as
// well.
const rInfo BrowserRelations[BrowserRelationsCount] = {
    rInfo(10, 20, u"art_id_kategorii"_s),
    rInfo(10, 30, u"art_id_typu"_s),
};

// A linear search that needs no sorted table, which lets the rows stand in any order of ids. The
// pointer stays valid until the static arrays are destroyed at program exit; callers must not
// delete it and must test it for null.
const bInfo* GetBrowserInfo(int id, bool showMessage) {
  // The loop variable has to be a reference: with a copy, the address returned would be that of a
  // local object that is gone after the return.
  for (const bInfo& info : Browsers)
    if (info.ID == id) return &info;
  // Reached only when no row matched. Id 37, for instance, has no row and gives "Brak browsera ID
  // = 37". The button pressed is not looked at, so OK and Cancel lead to the same result.
  if (showMessage)
    MessageBox(u"Brak browsera ID = "_s + QString::number(id), u"Błąd"_s, mb::OKCANCEL | mb::ICONSTOP);
  // Null comes back whether or not the message was shown; showMessage changes what the user sees,
  // not the answer.
  return nullptr;
}

namespace globalspecific {
// Six captions at positions 0 to 5, with "Brak" at 0. Nothing but the position identifies a
// caption, so an insertion in the middle would shift those after it for a reader that goes by
// index.
const QStringList VatPurchaseKindCaptions = {
    u"Brak"_s, u"Dostawa towarów/usług"_s, u"Nabycie - pozostałe"_s, u"Nabycie ŚT - krajowy"_s,
    u"Nabycie ŚT - WNT"_s, u"Nabycie - odwrotne obciążenie"_s};
// Eleven captions, 0 to 10, numbered independently of the list above: position 4 is "Zakup
// krajowy" here but "Nabycie ŚT - WNT" there, so an index for one list must not be used in the
// other.
const QStringList VatKindCaptions = {
    u"Brak"_s, u"Sprzedaż krajowa"_s, u"Sprzedaż WDT"_s, u"Eksport poza UE"_s, u"Zakup krajowy"_s,
    u"Zakup WNT"_s, u"Import Usług"_s, u"Dostawa towarów (C2.12)"_s, u"Sprzedaż Poza Terytorium Kraju"_s,
    u"Import towarów (art.33a)"_s, u"Wiele pozycji VAT"_s};
// Bare file names without a directory; code that opens them has to put the path in front, or the
// name is resolved by the rules of the call that receives it.
const QString RovelIniName = u"rovel.ini"_s;
const QString DunvoIniName = u"dunvo.ini"_s;
const QString MaxProcedureName = u"rv_max"_s;
}  // namespace globalspecific

// Each record starts with null strings, for which isEmpty() is true. They are plain globals
// without a lock, so use from more than one thread would need its own synchronization.
TAktualnePolaczenie AktualnePolaczenie;
TAktualnaFirma AktualnaFirma;
TAktualnyUdzialowiec AktualnyUdzialowiec;
TAktualnyUzytkownik AktualnyUzytkownik;
