-- Tariffs of the embedded default: storage by days and TEU (free days first, the entry day
-- counted once on the paid days of export), a percentage of the CIF value, flat handling
-- charges with VAT, a surcharge for dangerous goods and one for oversize containers.
-- Columns: id, orden, tipo_manif, imo, dias, importe, nombre, calc_teus, iva, diasIncluir, sobredimension.

-- Discharge (tipo_manif 0).
insert into tarifas values (1, 1, 0, 9, 5, 0.0000, 'Almacenaje importacion', 1, 0, 0, 0);
insert into tarifas values (1, 2, 0, 9, 10, 4.5000, 'Almacenaje importacion', 1, 0, 0, 0);
insert into tarifas values (1, 3, 0, 9, 9999, 9.0000, 'Almacenaje importacion', 1, 0, 0, 0);
insert into tarifas values (2, 1, 0, 9, 0, 0.1500, 'Tasa sobre valor CIF', 2, 0, 0, 0);
insert into tarifas values (3, 1, 0, 9, 0, 85.0000, 'Manipuleo descarga', 3, 1, 0, 0);
insert into tarifas values (4, 1, 0, 1, 0, 120.0000, 'Recargo mercaderia peligrosa', 3, 1, 0, 0);
insert into tarifas values (5, 1, 0, 9, 0, 150.0000, 'Recargo sobredimension', 3, 1, 0, 1);
insert into tarifas values (6, 1, 0, 0, 0, 12.5000, 'Control de carga seca', 3, 0, 0, 0);

-- Load (tipo_manif 1).
insert into tarifas values (11, 1, 1, 9, 7, 0.0000, 'Almacenaje exportacion', 1, 0, 0, 0);
insert into tarifas values (11, 2, 1, 9, 9999, 6.2500, 'Almacenaje exportacion', 1, 1, 1, 0);
insert into tarifas values (12, 1, 1, 9, 0, 0.1000, 'Tasa sobre valor CIF', 2, 0, 0, 0);
insert into tarifas values (13, 1, 1, 9, 0, 85.0000, 'Manipuleo carga', 3, 1, 0, 0);
insert into tarifas values (14, 1, 1, 1, 0, 95.5000, 'Recargo mercaderia peligrosa', 3, 1, 0, 0);
insert into tarifas values (15, 1, 1, 9, 0, 150.0000, 'Recargo sobredimension', 3, 1, 0, 1);
