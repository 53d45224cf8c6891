/*
 * Fills a test cargo database for the booking tests and reads it back. CrearBookings runs the
 * booking schema, inserts the vessel, its manifests, calls, bookings and booking lines, and then
 * adds the container lines through CrearContenedores and AgregarContenedor. Asignacion and Filas
 * render assignments as text for the tests to compare. GrabarListaConOtroLleno acts as a second
 * workstation that saves manifest 6's list with one extra full container.
 */
#include "BookingFixture.h"

#include "CargoFixture.h"
#include "Puesto.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace apptest {

void CrearBookings(const CargoDatabase& db) {
    std::ifstream schema(NAVELOS_SOURCE_DIR "/db/sqlite/booking-schema.sql");
    std::stringstream text;
    text << schema.rdbuf();
    // The schema runs first because the inserts below need its tables.
    db.Exec(text.str());
    db.Exec("insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (6, 'MSC ALFA', 'V01', 1);"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (7, 'MSC ALFA', 'V02', 1);"
            "insert into manifiestos (id, nombre, nroviaje, tipo) values (8, 'MSC ALFA', 'V03', 0);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (2, 1, 'V01', 6, 1);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (3, 1, 'V02', 70, 1);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (4, 1, 'V03', 8, 0);"
            "insert into booking (ID, Buque, booking, Shipper, Commodity) values (1, 2, 'MVD1', 'Frigorifico del Este', 'Carne');"
            "insert into booking (ID, Buque, booking, Shipper, Commodity) values (2, 2, 'MVD2', 'Maderas SA', 'Madera');"
            "insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) "
            "values (10, 1, '0202.30', '67.5', 0, 'ES ALG', 'ES VLC', 0, 3, '45R1');"
            "insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, cuarenta, type) "
            "values (20, 1, '3808.91', '33.2', 1, 'NL RTM', '', 2, 0, '22G1');"
            "insert into lineasbooking (id, booking, ncm, imo) values (30, 2, '4407.11', 0);");
    CrearContenedores(db);
}

void CrearContenedores(const CargoDatabase& db) {
    // The arguments are key, number, size code, full flag, booking and line; a booking and line of
    // 0 mean unassigned.
    AgregarContenedor(db, 11, "AAAU-000011-1", "42G1", 0, 0, 0);
    AgregarContenedor(db, 12, "BBBU-000012-2", "22G1", 0, 0, 0);
    AgregarContenedor(db, 13, "CCCU-000013-3", "45R1", 0, 0, 0);
    AgregarContenedor(db, 14, "FFFU-000014-4", "42G1", 1, 0, 0);
    AgregarContenedor(db, 15, "DDDU-000015-5", "42G1", 0, 1, 10);
    AgregarContenedor(db, 16, "EEEU-000016-6", "L5G1", 0, 1, 10);
}

void AgregarContenedor(const CargoDatabase& db, int id, const std::string& numero, const std::string& tamano,
                       int lleno, int booking, int linea) {
    // Every container goes into manifest 6 with seal "S" plus its key, e.g. 15 gets 'S15'. The
    // number and size are spliced into the SQL as they are, so they must hold no single quote.
    db.Exec("insert into cntdescarga (id, manifiesto, numero, tamano, indicador, precinto01, Booking, LineaBooking) "
            "values (" + std::to_string(id) + ", 6, '" + numero + "', '" + tamano + "', " + std::to_string(lleno) +
            ", 'S" + std::to_string(id) + "', " + std::to_string(booking) + ", " + std::to_string(linea) + ")");
}

std::string Asignacion(const CargoDatabase& db, int id) {
    // For example, container 15 gives "1/10" and container 11 gives "0/0".
    return db.Value("select ifnull(Booking, 0) || '/' || ifnull(LineaBooking, 0) from cntdescarga where id = " +
                    std::to_string(id));
}

std::vector<std::string> Filas(const CargoDatabase& db) {
    // For example, "15:DDDU-000015-5:1/10".
    return db.Column("select id || ':' || numero || ':' || ifnull(Booking, 0) || '/' || ifnull(LineaBooking, 0) "
                     "from cntdescarga order by id");
}

void GrabarListaConOtroLleno(Puesto& otro, const std::string& numero) {
    platform::ListItems llenos;
    platform::ListItems vacios;
    otro.linea.LlenarLista(llenos, 6, 1);
    otro.linea.LlenarLista(vacios, 6, 0);
    // On failure ASSERT_FALSE returns from this function, so front() is never read on an empty
    // list.
    ASSERT_FALSE(vacios.empty());
    // The copy keeps the first empty entry's other fields, takes the new number and size "22G1",
    // and goes first among the full ones. at(0) throws when the entry has no sub-items.
    platform::ListItem nuevo = vacios.front();
    nuevo.caption = numero;
    nuevo.subItems.at(0) = "22G1";
    llenos.insert(llenos.begin(), nuevo);
    app::ObjetosLista objetos = otro.Lista();
    const auto grabada = app::GrabarListaDescarga(objetos, {"MSC ALFA", "V01", 1}, llenos, vacios);
    // The save's message is printed when the state is not Grabada.
    ASSERT_EQ(grabada.estado, app::EstadoGrabacion::Grabada) << grabada.mensaje;
}

}  // namespace apptest
