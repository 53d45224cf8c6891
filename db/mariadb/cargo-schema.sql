-- Tables of the cargo database that other software keeps and navelos reads or updates
-- (MariaDB). The tables navelos owns are created by the program itself.

-- Manifests: the header of a vessel call's discharge or load list. The id is assigned by the
-- database on insert.
create table if not exists manifiestos (
  id integer not null auto_increment primary key,
  clave varchar(30),
  transportista varchar(60),
  nombre varchar(30),
  partida varchar(30),
  destino varchar(30),
  frontera datetime,
  nroviaje varchar(10),
  matricula varchar(20),
  pais integer,
  llegada datetime,
  observacion varchar(200),
  numerado integer,
  estado varchar(2),
  operacion varchar(1),
  arribo datetime,
  opera integer,
  oficial integer,
  mensaje bigint,
  archivado integer,
  ult_puerto varchar(30),
  fin_descarga double,
  tipo_oper varchar(1),
  idcapitan integer,
  llegada_pdestino datetime,
  salida_pdestino datetime,
  puerto_escala integer,
  tipo integer
) default charset=utf8mb4;
create index if not exists manifiestos_clave on manifiestos (clave);
create index if not exists manifiestos_nombre on manifiestos (nombre, nroviaje, tipo);

-- Customs bonded areas; an area of customs office 99 serves every office.
create table if not exists recintos (
  codigo integer not null primary key,
  nombre varchar(60),
  aduana integer,
  htoh varchar(1)
) default charset=utf8mb4;

-- Dangerous-goods codes (UN numbers) with their class.
create table if not exists merc_peli (
  codigo varchar(10) not null primary key,
  descripcion varchar(120),
  clase varchar(5)
) default charset=utf8mb4;

-- Container size-type codes: the ISO code, the port authority's code and the customs code.
create table if not exists tipo_cont (
  cod_ext varchar(10) not null primary key,
  cod_anp varchar(10),
  codigo varchar(10),
  descripcion varchar(60)
) default charset=utf8mb4;
