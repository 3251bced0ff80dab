-- Transact-SQL built-ins that the program's statements call by name.

create or replace function isnull(value anycompatible, replacement anycompatible)
  returns anycompatible language sql immutable as
$$ select coalesce(value, replacement) $$;

create or replace function getdate() returns timestamp language sql stable as
$$ select localtimestamp $$;

create or replace function year(value timestamp) returns integer language sql immutable as
$$ select extract(year from value)::integer $$;

create or replace function DB_NAME(dbid oid) returns text language sql stable as
$$ select datname::text from pg_database where oid = dbid $$;

create or replace function DB_NAME(dbid integer) returns text language sql stable as
$$ select datname::text from pg_database where oid = dbid::oid $$;

create or replace function DB_NAME() returns text language sql stable as
$$ select current_database()::text $$;

-- The number of date-part boundaries crossed between two moments, as
-- Transact-SQL counts them; the statements' bare date part arrives as text.
create or replace function datediff(datepart text, startdate timestamp, enddate timestamp)
  returns integer language plpgsql immutable as
$$
begin
  case lower(datepart)
    when 'year', 'yy', 'yyyy' then
      return extract(year from enddate)::integer - extract(year from startdate)::integer;
    when 'month', 'mm', 'm' then
      return (extract(year from enddate)::integer * 12 + extract(month from enddate)::integer)
           - (extract(year from startdate)::integer * 12 + extract(month from startdate)::integer);
    when 'day', 'dd', 'd' then
      return enddate::date - startdate::date;
    when 'hour', 'hh' then
      return (floor(extract(epoch from date_trunc('hour', enddate)) / 3600)
            - floor(extract(epoch from date_trunc('hour', startdate)) / 3600))::integer;
    when 'minute', 'mi', 'n' then
      return (floor(extract(epoch from date_trunc('minute', enddate)) / 60)
            - floor(extract(epoch from date_trunc('minute', startdate)) / 60))::integer;
    when 'second', 'ss', 's' then
      return (floor(extract(epoch from date_trunc('second', enddate)))
            - floor(extract(epoch from date_trunc('second', startdate))))::integer;
    else
      raise exception 'datediff: unknown date part %', datepart;
  end case;
end
$$;
