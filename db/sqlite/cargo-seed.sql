-- Reference data of the embedded default cargo database: bonded areas, dangerous-goods codes
-- and container types. Codes of customs offices and of the port authority's and customs'
-- container types are this installation's own.

insert into recintos (codigo, nombre, aduana, htoh) values (1001, 'TERMINAL CUENCA DEL PLATA', 1, 'T');
insert into recintos (codigo, nombre, aduana, htoh) values (1002, 'MONTECON', 1, 'T');
insert into recintos (codigo, nombre, aduana, htoh) values (1003, 'PUERTO DE MONTEVIDEO - DEPÓSITO', 1, 'D');
insert into recintos (codigo, nombre, aduana, htoh) values (1004, 'PUNTA DE SAYAGO', 1, 'D');
insert into recintos (codigo, nombre, aduana, htoh) values (1101, 'ZONA FRANCA DE MONTEVIDEO', 1, 'Z');
insert into recintos (codigo, nombre, aduana, htoh) values (2001, 'AEROPUERTO INTERNACIONAL DE CARRASCO', 99, 'D');
insert into recintos (codigo, nombre, aduana, htoh) values (5001, 'PUERTO DE NUEVA PALMIRA', 5, 'T');
insert into recintos (codigo, nombre, aduana, htoh) values (6001, 'PUERTO DE FRAY BENTOS', 6, 'T');

insert into merc_peli (codigo, descripcion, clase) values ('1005', 'Amoníaco anhidro', '2.3');
insert into merc_peli (codigo, descripcion, clase) values ('1017', 'Cloro', '2.3');
insert into merc_peli (codigo, descripcion, clase) values ('1075', 'Gases de petróleo licuados', '2.1');
insert into merc_peli (codigo, descripcion, clase) values ('1090', 'Acetona', '3');
insert into merc_peli (codigo, descripcion, clase) values ('1170', 'Etanol', '3');
insert into merc_peli (codigo, descripcion, clase) values ('1202', 'Combustible diésel', '3');
insert into merc_peli (codigo, descripcion, clase) values ('1203', 'Gasolina', '3');
insert into merc_peli (codigo, descripcion, clase) values ('1263', 'Pintura', '3');
insert into merc_peli (codigo, descripcion, clase) values ('1361', 'Carbón de origen animal o vegetal', '4.2');
insert into merc_peli (codigo, descripcion, clase) values ('1789', 'Ácido clorhídrico', '8');
insert into merc_peli (codigo, descripcion, clase) values ('1823', 'Hidróxido sódico sólido', '8');
insert into merc_peli (codigo, descripcion, clase) values ('1830', 'Ácido sulfúrico', '8');
insert into merc_peli (codigo, descripcion, clase) values ('1942', 'Nitrato amónico', '5.1');
insert into merc_peli (codigo, descripcion, clase) values ('1993', 'Líquido inflamable, n.e.p.', '3');
insert into merc_peli (codigo, descripcion, clase) values ('2067', 'Abonos a base de nitrato amónico', '5.1');
insert into merc_peli (codigo, descripcion, clase) values ('2211', 'Polímeros expansibles en gránulos', '9');
insert into merc_peli (codigo, descripcion, clase) values ('2794', 'Baterías húmedas de ácido', '8');
insert into merc_peli (codigo, descripcion, clase) values ('3077', 'Sustancia sólida peligrosa para el medio ambiente, n.e.p.', '9');
insert into merc_peli (codigo, descripcion, clase) values ('3082', 'Sustancia líquida peligrosa para el medio ambiente, n.e.p.', '9');
insert into merc_peli (codigo, descripcion, clase) values ('3480', 'Baterías de ion litio', '9');

insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('22G1', '20DV', 'DV20', '20 pies, carga general');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('42G1', '40DV', 'DV40', '40 pies, carga general');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('45G1', '40HC', 'HC40', '40 pies high cube');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('22R1', '20RF', 'RF20', '20 pies refrigerado');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('45R1', '40RH', 'RH40', '40 pies high cube refrigerado');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('22U1', '20OT', 'OT20', '20 pies techo abierto');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('42U1', '40OT', 'OT40', '40 pies techo abierto');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('22P1', '20FR', 'FR20', '20 pies plataforma con testeros');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('42P1', '40FR', 'FR40', '40 pies plataforma con testeros');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('22T1', '20TK', 'TK20', '20 pies tanque');

-- The terminal's own codes of the special containers, typed in its lists as they are painted on
-- the yard plans: flat racks, open tops and platforms (their oversize is recorded per line).
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('20FR', '20FR', 'FR20', '20 pies flat rack (código de la terminal)');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('40FR', '40FR', 'FR40', '40 pies flat rack (código de la terminal)');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('20OT', '20OT', 'OT20', '20 pies techo abierto (código de la terminal)');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('40OT', '40OT', 'OT40', '40 pies techo abierto (código de la terminal)');
insert into tipo_cont (cod_ext, cod_anp, codigo, descripcion) values ('40PL', '40PL', 'PL40', '40 pies plataforma (código de la terminal)');
