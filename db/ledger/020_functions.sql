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
