-- The sequence of a counter, made on first use. A new counter starts at the
-- largest key of the table it numbers, so that keys of rows already present
-- are not handed out again.
create or replace function rv_counter_seq(counter integer, initial integer default null) returns regclass
  language plpgsql volatile as
$$
declare
  s regclass;
  seed integer;
begin
  select c.seq into s from rv_counter c where c.id = counter;
  if s is not null then
    return s;
  end if;
  perform pg_advisory_xact_lock(711, counter);
  select c.seq into s from rv_counter c where c.id = counter;
  if s is not null then
    return s;
  end if;
  seed := coalesce(initial, case counter
                              when 8 then (select max(z.ID) from RV_ZAPIS z)
                              when 10 then (select max(k.ID) from RV_klasyfikacja k)
                              when 11 then (select max(g.ID) from rv_grupa_klasyfikacji g)
                            end, 0);
  execute format('create sequence %I as integer minvalue %s start %s', 'rv_max_' || counter, -2147483648, seed);
  s := ('rv_max_' || counter)::regclass;
  perform setval(s, seed, true);
  insert into rv_counter (id, seq) values (counter, s);
  return s;
end
$$;

-- The key counter: returns the counter's current value and advances it; the
-- caller's new key is the value plus one. Sequences are never rolled back, so
-- a value once taken stays taken, and two sessions never get the same one.
create or replace function RV_Max(counter integer) returns table (value integer)
  language sql volatile as
$$
  select (nextval(rv_counter_seq(counter)) - 1)::integer
$$;

-- The counters as rows: value is the largest key handed out so far. Writing a
-- row sets the counter.
create view RV_MaxValues as
  select c.id, coalesce(s.last_value, s.start_value)::integer as value
    from rv_counter c join pg_sequences s on s.schemaname = current_schema() and s.sequencename = 'rv_max_' || c.id;

create or replace function rv_maxvalues_write() returns trigger
  language plpgsql as
$$
begin
  perform setval(rv_counter_seq(new.id, new.value), new.value, true);
  return new;
end
$$;

create trigger rv_maxvalues_write instead of insert or update on RV_MaxValues
  for each row execute function rv_maxvalues_write();

-- An import holds rows of its company that other sessions cannot see until it
-- commits. The first numbering call of a transaction, and the first category
-- it creates, take the company until that transaction ends (advisory lock
-- 712, company); another session's attempt fails at once, naming the session
-- that holds it. Waiting is not an option: the other import may run for
-- minutes, longer than any statement may.
create or replace function rv_take_company(p_firma integer) returns void
  language plpgsql volatile as
$$
declare
  holder integer;
begin
  if p_firma is null or pg_try_advisory_xact_lock(712, p_firma) then
    return;
  end if;
  select l.pid into holder from pg_locks l
   where l.locktype = 'advisory' and l.classid = 712 and l.objid = p_firma and l.granted
     and l.database = (select d.oid from pg_database d where d.datname = current_database())
   limit 1;
  raise exception 'Trwa inny import do firmy % (proces serwera %); numery księgi i rejestrów tej firmy są zajęte do jego zakończenia', p_firma, coalesce(holder::text, '?')
    using errcode = '55P03';
end
$$;

create or replace function rv_category_group_takes_company() returns trigger
  language plpgsql as
$$
begin
  perform rv_take_company(new.ID_FIRMY);
  return new;
end
$$;

create trigger rv_category_group_takes_company before insert on rv_grupa_klasyfikacji
  for each row execute function rv_category_group_takes_company();

create or replace function rv_category_takes_company() returns trigger
  language plpgsql as
$$
begin
  perform rv_take_company(g.ID_FIRMY) from rv_grupa_klasyfikacji g where g.ID = new.ID_GRUPY_KLASYFIKACJI;
  return new;
end
$$;

create trigger rv_category_takes_company before insert on RV_klasyfikacja
  for each row execute function rv_category_takes_company();

-- Ledger and register numbers of a new entry. Reads RV_ZAPIS in the caller's
-- transaction, so entries written earlier in the same import count.
-- It takes the company first (rv_take_company), so a second import of the
-- company fails its records at once instead of handing out the same numbers
-- again; its duplicate check and contractor lookups come after this call and
-- so never miss the other import's rows either.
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
  language plpgsql volatile
  -- Only the numbering index read backwards gives the largest number without
  -- a sort; any other plan sorts the period's entries. Without sorting, no
  -- statistics (a vacuum during an import counts the company's committed
  -- entries only) can make another plan look cheaper.
  set enable_sort = off
as
$$
-- plpgsql keeps the plans of its queries for the session, which saves
-- planning them again for every entry of an import. Volatile, so that its
-- queries see what was committed up to the moment the company was taken.
begin
  perform rv_take_company(p_firma);
  -- The largest number as the first row of the index read backwards: a
  -- plain max() may read every entry of the period while the table's
  -- statistics still call it empty, as they do during a first import.
  nr_zapisu_ksiegi := coalesce((select z.NR_ZAPISU_KSIEGI from RV_ZAPIS z
                                 where z.ID_FIRMY = p_firma
                                   and date_trunc('year', z.DATA_ZAPISU)
                                       = date_trunc('year', p_data_zapisu::timestamp)
                                   and z.NR_ZAPISU_KSIEGI is not null
                                 order by z.NR_ZAPISU_KSIEGI desc limit 1), 0) + 1;
  if coalesce(p_rejestr, 0) = 0 then
    nr_zapisu_rejestru := 0;
  else
    nr_zapisu_rejestru := coalesce((select z.NR_ZAPISU_REJESTRU from RV_ZAPIS z
                                     where z.ID_FIRMY = p_firma
                                       and z.ID_REJESTRU_VAT = p_rejestr
                                       and date_trunc('month', z.MIESIAC_ODLICZENIA_VAT)
                                           = date_trunc('month', p_miesiac_vat::timestamp)
                                       and z.NR_ZAPISU_REJESTRU is not null
                                     order by z.NR_ZAPISU_REJESTRU desc limit 1), 0) + 1;
  end if;
  return next;
end
$$;
