#pragma once
// The bookings of the booking dialog's tests, on a cargo database of the application tests.
//
// Vessel "MSC ALFA": V01 a loading call (manifest 6) with two bookings, V02 a loading manifest
// without a call, V03 a discharge call only. Booking 1 "MVD1" has the line 10 (3 x 40', "45R1")
// and the line 20 (2 x 20', "22G1"); booking 2 "MVD2" the line 30. Container lines of manifest
// 6: free empty 11 AAAU-000011-1 (42G1), 12 BBBU-000012-2 (22G1), 13 CCCU-000013-3 (45R1); a
// full 14 FFFU-000014-4 (42G1); assigned to line 10: 15 DDDU-000015-5 (42G1) and 16
// EEEU-000016-6 (L5G1, a size code of neither length).

#include <string>
#include <vector>

namespace apptest {

class CargoDatabase;
struct Puesto;

void CrearBookings(const CargoDatabase& db);
// The six container lines above (CrearBookings makes them too).
void CrearContenedores(const CargoDatabase& db);
void AgregarContenedor(const CargoDatabase& db, int id, const std::string& numero, const std::string& tamano,
                       int lleno, int booking, int linea);
// "booking/line" of a container line (0 for NULL).
std::string Asignacion(const CargoDatabase& db, int id);
// Every container line: "key:number:booking/line", by key.
std::vector<std::string> Filas(const CargoDatabase& db);

// The other workstation saves the list of the loading manifest of V01 in "Trabajar con Listas"
// with one more full container of 20 feet (`numero`): every line of the list gets a new key,
// the full ones first, right above the largest key outside the manifest.
void GrabarListaConOtroLleno(Puesto& otro, const std::string& numero);

}  // namespace apptest
