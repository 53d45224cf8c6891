-- Bookings of loading vessel calls and their lines. Kept by the booking software; the terminal
-- program reads them and assigns container lines (cntdescarga.Booking, LineaBooking) to them.
create table if not exists booking(
  ID integer not null,
  Buque integer,
  booking varchar(30),
  Shipper varchar(100),
  Commodity varchar(100),
  Fecha DateTime
) default charset=utf8mb4;
create unique index if not exists bookingPX on booking (ID);
create index if not exists bookingBuque on booking (Buque, booking);

create table if not exists lineasbooking(
  id integer not null,
  booking integer,
  ncm varchar(20),
  cbm varchar(20),
  imo integer,
  pod varchar(10),
  fd varchar(10),
  veinte integer,
  cuarenta integer,
  type varchar(10)
) default charset=utf8mb4;
create unique index if not exists lineasbookingPX on lineasbooking (id);
create index if not exists lineasbookingBooking on lineasbooking (booking, id);
