-- Sample data of a ledger database: companies of the ledger product and one
-- of another program, VAT registers, countries, currencies, contractors and
-- two ledger entries with their classification.

insert into RV_rodzaj_dzialalnosci (id, nazwa_dzialalnosci) values
  (1, 'Podatkowa księga przychodów i rozchodów'),
  (2, 'Podatkowa księga przychodów i rozchodów (wariant II)'),
  (3, 'Ewidencja przychodów (ryczałt)');

-- Company 0 is the product's template company and never offered for import;
-- company 3 has no ledger kind, which the import refuses; company 9 belongs
-- to another of the maker's programs (Rovel = 0).
insert into firma (id_firmy, nazwa, nazwa_pelna, nip, rv_id_rodzaju, Rovel, RV_SPOSOB_KSIEGOWANIA_MARZY, platnik_vat, rv_miesiac_aktualny) values
  (0, 'Wzorcowa', 'Firma wzorcowa', '', 1, 1, 0, 1, '20240101'),
  (1, 'Łódzka Hurtownia', 'Łódzka Hurtownia Żywności Sp. z o.o.', '725-000-11-22', 1, 1, 1, 1, '20240101'),
  (2, 'Zakład Usług Ślusarskich', 'Zakład Usług Ślusarskich Józef Wiśniewski', '526-100-20-30', 3, 1, 0, 0, '20240101'),
  (3, 'Nowa Firma', 'Nowa Firma Anna Kowalczyk', '123-456-32-18', null, 1, 0, 1, '20240101'),
  (9, 'Magazyn DOS', 'Magazyn Centralny S.A.', '951-000-00-01', 1, 0, 0, 1, '20240101');

insert into kraje (SYM_KRAJU, NAZWA, KRAJUE) values
  ('PL', 'Polska', 1),
  ('DE', 'Niemcy', 1),
  ('FR', 'Francja', 1),
  ('CZ', 'Czechy', 1),
  ('SK', 'Słowacja', 1),
  ('LT', 'Litwa', 1),
  ('AT', 'Austria', 1),
  ('NL', 'Holandia', 1),
  ('US', 'Stany Zjednoczone', 0),
  ('UA', 'Ukraina', 0),
  ('CH', 'Szwajcaria', 0);

insert into waluty (SYM_WALUTY, SYM_KRAJU, NAZWA, MNOZNIK_WALUTY) values
  ('PLN', 'PL', 'Polski złoty', 1),
  ('EUR', null, 'Euro', 1),
  ('USD', 'US', 'Dolar amerykański', 1);

-- rodzaj_dokumentu: 1 normal documents, 2 corrections (a mask);
-- PRZENIESIENIE_ZAPISU: ledger columns 7-8 (1), 10 (2), 11-14 (4);
-- TRYB_ODLICZENIA: deduction modes 1, 2 and 4.
insert into RV_rejestr_vat (id, nazwa, id_firmy, rodzaj_dokumentu, marza, WARIANT_VAT7, PRZENIESIENIE_ZAPISU, TRYB_ODLICZENIA,
                            Rodzaj_Dokumentu_Tekst, Przeniesienie_Zapisu_Tekst, Wariant_VAT7_Tekst, Tryb_Odliczenia_Tekst) values
  (1, 'Sprzedaż krajowa', 1, 1, 0, 1, 1, 0,
   'Zwykłe', 'Przychody (kol. 7-8)', 'Dostawa towarów/usług', ''),
  (2, 'Sprzedaż - korekty', 1, 2, 0, 1, 1, 0,
   'Korygujące', 'Przychody (kol. 7-8)', 'Dostawa towarów/usług', ''),
  (3, 'Sprzedaż - marża', 1, 3, 1, 1, 1, 0,
   'Zwykłe i korygujące', 'Przychody (kol. 7-8)', 'Dostawa towarów/usług', ''),
  (4, 'Zakup towarów', 1, 3, 0, 2, 2, 7,
   'Zwykłe i korygujące', 'Zakup towarów (kol. 10)', 'Nabycie - pozostałe', 'Pełne, częściowe, proporcjonalne'),
  (5, 'Zakup - koszty', 1, 3, 0, 2, 4, 7,
   'Zwykłe i korygujące', 'Koszty (kol. 11-14)', 'Nabycie - pozostałe', 'Pełne, częściowe, proporcjonalne'),
  (6, 'Zakup środków trwałych', 1, 3, 0, 3, 4, 7,
   'Zwykłe i korygujące', 'Koszty (kol. 11-14)', 'Nabycie ŚT - krajowy', 'Pełne, częściowe, proporcjonalne'),
  (7, 'Nabycie wewnątrzwspólnotowe', 1, 3, 0, 4, 6, 7,
   'Zwykłe i korygujące', 'Zakup towarów (kol. 10), Koszty (kol. 11-14)', 'Nabycie ŚT - WNT', 'Pełne, częściowe, proporcjonalne'),
  (8, 'Import usług', 1, 3, 0, 5, 6, 7,
   'Zwykłe i korygujące', 'Zakup towarów (kol. 10), Koszty (kol. 11-14)', 'Nabycie - odwrotne obciążenie', 'Pełne, częściowe, proporcjonalne'),
  (9, 'Sprzedaż', 2, 3, 0, 1, 1, 0,
   'Zwykłe i korygujące', 'Przychody (kol. 7-8)', 'Dostawa towarów/usług', ''),
  (10, 'Zakupy', 2, 3, 0, 2, 2, 7,
   'Zwykłe i korygujące', 'Zakup towarów (kol. 10)', 'Nabycie - pozostałe', 'Pełne, częściowe, proporcjonalne');

insert into banki (id_banku, nazwa, numer_banku) values
  (1, 'PKO Bank Polski', '10201026');

insert into kontrahent (id_kontrahenta, id_firmy, ID_RACHUNKU, NAZWA, NAZWA_PELNA, NIP, KOD_POCZTOWY, MIEJSCOWOSC, ULICA_LOKAL,
                        NIPl, SYM_KRAJU, PLATNIK_VAT, UWAGI, ODBIORCA, DOSTAWCA, KontrahentUE, PESEL) values
  (1, 1, 1, 'Piekarnia Źródełko', 'Piekarnia Źródełko Zofia Żak', '727-123-45-67', '90-001', 'Łódź', 'ul. Piotrkowska 12',
   '7271234567', 'PL', 1, '', 1, 1, 0, ''),
  (2, 1, 0, 'Müller GmbH', 'Müller Lebensmittel GmbH', 'DE 123456789', '10115', 'Berlin', 'Hauptstraße 5',
   '123456789', 'DE', 1, '', 1, 1, 1, ''),
  (3, 1, 0, 'Jan Kowalski', 'Jan Kowalski', '', '00-950', 'Warszawa', 'ul. Długa 5',
   '', 'PL', 0, '', 1, 0, 0, '80010112345'),
  (4, 2, 0, 'Stal-Hurt', 'Stal-Hurt Sp. j.', '526-200-30-40', '02-222', 'Warszawa', 'al. Jerozolimskie 100',
   '5262003040', 'PL', 1, '', 0, 1, 0, '');

-- Its identity key becomes 1, the account kontrahent 1 names.
insert into rachunek_kontrahenta (ID_KONTRAHENTA, ID_BANKU, SYM_WALUTY, NUMER_RACHUNKU, AKTYWNY, NAZWA, LK) values
  (1, 1, 'PLN', '10201026-0000123456789', 1, '', '12');

insert into rv_grupa_klasyfikacji (ID, NAZWA, ID_FIRMY) values
  (1, 'Zapisy importowane', 1);
insert into RV_klasyfikacja (ID, ID_KORZENIA, ID_GRUPY_KLASYFIKACJI, NAZWA, POZIOM) values
  (1, 0, 1, 'styczen.rvm', 1);

insert into RV_ZAPIS (ID, ID_KONTRAHENTA, ID_FIRMY, OPIS_ZDARZENIA, ID_REJESTRU_VAT, DATA_ZAPISU, DATA_ODBIORU_FAKTURY,
                      DATA_NALICZENIA_VAT, DATA_WYSTAWIENIA_FAKTURY, NR_DOKUMENTU, MIESIAC_ODLICZENIA_VAT, KOLUMNA,
                      NR_ZAPISU_KSIEGI, NR_ZAPISU_REJESTRU, KOD_STAWKI, WARTOSC_NETTO, WARTOSC_VAT, Przeliczaj, KWOTA_ZAPISU,
                      KOREKTA, ODLICZENIE_VAT, NETTOBRUTTO, UWAGI, Kontrahent_Nip, Kontrahent_Nazwa, Kontrahent_Adres,
                      ID_Samochodu, Bez_VAT, Data_Uzyskania_Przychodu, Zakup_Paliwa, Tax_Free, Typ_Kontrahenta,
                      n23, v23, wartosc, pozostalo, nie_rozliczaj, data_platnosci, kierunek, mp, wartosc_kolumny1, typ_vat, trojstronna) values
  (1, 1, 1, 'Sprzedaż towarów', 1, '20240105', '20240105', '20240105', '20240105', 'FV 1/2024', '20240105', 7,
   1, 1, '23', 100, 23, 1, 100, 0, 0, 2, '', '727-123-45-67', 'Piekarnia Źródełko', '90-001 Łódź, ul. Piotrkowska 12',
   0, 0, '20240105', 0, 0, 'K', 100, 23, 123, 123, 1, '20240119', 1, 0, 100, 1, 0),
  (2, 2, 1, 'Zakup towarów handlowych', 4, '20240110', '20240110', '20240110', '20240108', 'RE-2024-0017', '20240110', 10,
   2, 1, '23', 1000, 230, 1, 1000, 0, 1, 2, '', '123456789', 'Müller GmbH', '10115 Berlin, Hauptstraße 5',
   0, 0, '20240110', 0, 0, 'K', 1000, 230, 1230, 1230, 1, '20240124', 2, 0, 1000, 4, 0);

insert into rv_klasyfikacja_zapisu (id, id_klasyfikacji) values
  (1, -1), (1, 1), (2, -1), (2, 1);

insert into RV_MaxValues (id, value) values
  (8, 2), (10, 1), (11, 1);
