-- The contractor view the program inserts into; a plain view over one table,
-- so the server makes it insertable and updatable by itself.
create view RV_V_kontrahent as
select * from kontrahent;
