-- A sample booking of the first vessel call: two lines, dry goods and a dangerous-goods line.
insert into booking (ID, Buque, booking, Shipper, Commodity, Fecha) values (1, 1, 'MVD2400157', 'Frigorífico del Este S.A.', 'Carne vacuna congelada', '2024-03-05 00:00:00');
insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) values (1, 1, '0202.30.00', '67.5', 0, 'ES ALG', 'ES VLC', 0, 3, '45R1');
insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) values (2, 1, '3808.91.99', '33.2', 1, 'NL RTM', '', 2, 0, '22G1');
