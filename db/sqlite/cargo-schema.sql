-- Tables of the cargo database that other software keeps and navelos reads or updates
-- (SQLite). The tables navelos owns are created by the program itself.

-- Manifests: the header of a vessel call's discharge or load list. The id is assigned by the
-- database on insert.
create table if not exists manifiestos (
  id integer primary key autoincrement,
  clave varchar(30),
  transportista varchar(60),
  nombre varchar(30),
  partida varchar(30),
  destino varchar(30),
  frontera DateTime,
  nroviaje varchar(10),
  matricula varchar(20),
  pais integer,
  llegada DateTime,
  observacion varchar(200),
  numerado integer,
  estado varchar(2),
  operacion varchar(1),
  arribo DateTime,
  opera integer,
  oficial integer,
  mensaje bigint,
  archivado integer,
  ult_puerto varchar(30),
  fin_descarga double,
  tipo_oper varchar(1),
  idcapitan integer,
  llegada_pdestino DateTime,
  salida_pdestino DateTime,
  puerto_escala integer,
  tipo integer
);
create index if not exists manifiestos_clave on manifiestos (clave);
create index if not exists manifiestos_nombre on manifiestos (nombre, nroviaje, tipo);

-- Customs bonded areas; an area of customs office 99 serves every office.
create table if not exists recintos (
  codigo integer not null primary key,
  nombre varchar(60),
  aduana integer,
  htoh varchar(1)
);

-- Dangerous-goods codes (UN numbers) with their class.
create table if not exists merc_peli (
  codigo varchar(10) not null primary key,
  descripcion varchar(120),
  clase varchar(5)
);

-- Container size-type codes: the ISO code, the port authority's code and the customs code.
create table if not exists tipo_cont (
  cod_ext varchar(10) not null primary key,
  cod_anp varchar(10),
  codigo varchar(10),
  descripcion varchar(60)
);

-- Tariffs of the terminal's charges, kept by the billing software. One tariff (id) has several
-- rows in the order of orden; tipo_manif 0 discharge, 1 load; imo 0 containers without
-- dangerous goods, 1 with them, 9 all; calc_teus 1 importe per day and TEU for dias days
-- (diasIncluir days added), 2 importe is a percentage of the CIF value, any other value a flat
-- importe; iva 1 adds VAT; sobredimension 1 applies the row to oversize containers only.
-- Amounts are exact decimals.
create table if not exists tarifas (
  id integer not null,
  orden integer not null,
  tipo_manif integer,
  imo integer,
  dias integer,
  importe decimal(14,4),
  nombre varchar(60),
  calc_teus integer,
  iva integer,
  diasIncluir integer,
  sobredimension integer
);
create unique index if not exists tarifasPX on tarifas (id, orden);
create index if not exists tarifasTipo on tarifas (tipo_manif, imo, id);
