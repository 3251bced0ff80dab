-- The master database: the registry of the product's ledger databases and the
-- server catalogue.
\ir ledger/010_extensions.sql
\ir ledger/020_functions.sql
\ir ledger/060_catalogue.sql

create table oskanodbreg (
  dbnazwa citext not null
);
