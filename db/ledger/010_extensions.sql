-- Text compares without regard to letter case, as on the product's server.
create extension if not exists citext;
