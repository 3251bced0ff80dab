-- The server's session catalogue in SQL Server's shape, over pg_stat_activity.
-- A session of the program names itself "<program>##<client pid>@<host>" in
-- application_name; the view splits that marker into program_name,
-- hostprocess and hostname. Other sessions show their application_name as
-- program_name and no host.
create schema if not exists dbo;

create or replace view dbo.sysprocesses as
select a.pid as spid,
       coalesce(m.parts[2], '') as hostprocess,
       coalesce(m.parts[3], '') as hostname,
       a.datid::integer as dbid,
       coalesce(m.parts[1], a.application_name, '') as program_name,
       coalesce(a.usename::text, '') as loginame,
       -- Only a session waiting for a lock can be blocked; asking the lock
       -- manager for every session of every row of a process list is slow.
       case when a.wait_event_type = 'Lock' then coalesce((pg_blocking_pids(a.pid))[1], 0) else 0 end as blocked,
       case when a.wait_event_type = 'Lock'
            then greatest(1, (extract(epoch from clock_timestamp() - a.state_change) * 1000)::integer)
            else 0 end as waittime,
       a.backend_start::timestamp as login_time,
       coalesce(a.query_start, a.backend_start)::timestamp as last_batch
  from pg_stat_activity a
  left join lateral (select regexp_match(a.application_name, '^(.*)##([^@]*)@(.*)$') as parts) m on true
 where a.backend_type = 'client backend';

grant usage on schema dbo to public;
grant select on dbo.sysprocesses to public;
