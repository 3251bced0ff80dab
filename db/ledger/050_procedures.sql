-- The key counter. Returns the counter's current value and advances it in one
-- statement, so two sessions never get the same value; the caller's key is
-- the value plus one. A counter without a row starts at the largest key of
-- the table it numbers, so that keys of rows already present are not reused.
create or replace function RV_Max(counter integer) returns table (value integer)
  language plpgsql volatile as
$$
declare
  current_value integer;
  seed integer;
begin
  update RV_MaxValues m set value = m.value + 1 where m.id = counter
    returning m.value - 1 into current_value;
  if not found then
    seed := case counter
              when 8 then (select max(z.ID) from RV_ZAPIS z)
              when 10 then (select max(k.ID) from RV_klasyfikacja k)
              when 11 then (select max(g.ID) from rv_grupa_klasyfikacji g)
            end;
    insert into RV_MaxValues as m (id, value) values (counter, coalesce(seed, 0) + 1)
      on conflict (id) do update set value = m.value + 1
      returning m.value - 1 into current_value;
  end if;
  return query select current_value;
end
$$;

-- Ledger and register numbers of a new entry. Reads RV_ZAPIS in the caller's
-- transaction, so entries written earlier in the same import count.
--   ledger number: 1 + the largest NR_ZAPISU_KSIEGI of the company's entries
--                  whose DATA_ZAPISU lies in the year of the entry date;
--   register number: 1 + the largest NR_ZAPISU_REJESTRU of the company's
--                  entries in that register whose MIESIAC_ODLICZENIA_VAT lies
--                  in the month of the VAT month date; 0 without a register.
-- The parameters carry a prefix because column names would hide them.
create or replace function RV_NrKsiegowaniaPobierz(
    p_firma integer, p_rejestr integer, p_opcja integer,
    p_data_zapisu date, p_data_wystawienia date, p_data_przychodu date, p_miesiac_vat date)
  returns table (nr_zapisu_ksiegi integer, nr_zapisu_rejestru integer)
  language sql stable as
$$
  select coalesce((select max(z.NR_ZAPISU_KSIEGI) from RV_ZAPIS z
                    where z.ID_FIRMY = p_firma
                      and date_trunc('year', z.DATA_ZAPISU) = date_trunc('year', p_data_zapisu::timestamp)), 0) + 1,
         case when coalesce(p_rejestr, 0) = 0 then 0
              else coalesce((select max(z.NR_ZAPISU_REJESTRU) from RV_ZAPIS z
                              where z.ID_FIRMY = p_firma
                                and z.ID_REJESTRU_VAT = p_rejestr
                                and date_trunc('month', z.MIESIAC_ODLICZENIA_VAT)
                                    = date_trunc('month', p_miesiac_vat::timestamp)), 0) + 1
         end
$$;
