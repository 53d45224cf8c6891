-- Customs master database (alias "aduana"): the places of the customs code list.
-- Kept by the customs software; the terminal program only reads it.
-- A place code is two letters of country and three letters of place (UN/LOCODE).
create table if not exists dua00132(
  pais varchar(2) not null,
  lugar varchar(3) not null,
  nombre varchar(60) not null,
  subdivision varchar(3),
  funcion varchar(8)
) default charset=utf8mb4;
create unique index if not exists dua00132PL on dua00132 (pais, lugar);
