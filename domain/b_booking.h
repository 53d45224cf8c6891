#pragma once
// One booking of a loading vessel call with its lines and, per line, the container lines the
// terminal assigns to it. Bookings and their lines are kept by other software (tables booking
// and lineasbooking) and only read; the assignment is written to cntdescarga.Booking and
// cntdescarga.LineaBooking.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/RowClass.h"

namespace domain {

// A container line assigned to a booking line.
struct cnt_linea {
    int id = 0;  // key of the cntdescarga row
    std::string numero;
    std::string tamano;  // external size-type code: "2..." 20 feet, "4..." 40 feet
    std::string precinto01;
    std::string precinto02;
    int indicador = 0;  // 1 full, 0 empty
};

// The containers of one booking line, in the order loaded or added.
class cnts_linea {
public:
    cnt_linea& Agregar();
    cnt_linea& Contenedor(int index);
    const cnt_linea& Contenedor(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    void Delete(int index);

private:
    std::vector<std::unique_ptr<cnt_linea>> items_;
};

// The save of a booking met a container that no longer holds the number it had when it was
// loaded or picked, or that another booking holds now; nothing was stored. The text asks the
// operator to load the booking again.
class ContenedorNoDisponible : public std::runtime_error {
public:
    explicit ContenedorNoDisponible(const std::string& numeroContenedor);
    std::string numero;  // as the booking held it
};

// A line of a booking.
struct linea_booking {
    int id = 0;
    int imo = 0;  // 1 = dangerous goods
    int veinte = 0;
    int cuarenta = 0;
    std::string ncm;
    std::string cbm;
    std::string pod;
    std::string fd;
    std::string type;
    cnts_linea cnts;
};

class Booking : public RowClass {
public:
    explicit Booking(const std::string& databaseName);
    explicit Booking(foundation::TADOConnectionEx& connection);

    // Loads the booking, its lines in key order and each line's assigned containers. A booking
    // id that no row holds leaves the booking cleared (ID 0) with no lines.
    void Cargar(int idBooking);
    void Limpiar();
    // Writes the assignments of the loaded booking: first every container line of the booking
    // becomes unassigned, then each container held is assigned to its line. All of it runs in
    // one transaction: a failure leaves the stored assignments as they were. Inside it every
    // container held must still be the one its key named when it was loaded or picked (same
    // number) and be free or this booking's; otherwise ContenedorNoDisponible, nothing stored.
    void GrabarContenedores();
    // The bookings of a vessel call in booking order, each item carrying its ID.
    void LlenarCombo(platform::ComboItems& combo, int idBarco);
    // One row per line: state index the line's id, caption ncm; cbm, "SI"/"NO", pod, fd,
    // veinte, cuarenta, type.
    void MostrarLineas(platform::ListItems& lista) const;
    // The containers of a line whose size code begins with `prefijo`.
    void MostrarContenedores(platform::ListItems& lista, int indiceLinea,
                             const std::string& prefijo) const;
    void AgregarContenedor(int indiceLinea, int idContenedor, int indicador,
                           const std::string& numero, const std::string& tamano,
                           const std::string& precinto01, const std::string& precinto02);
    // Removes every container of the line holding exactly that number.
    void EliminarContenedor(int indiceLinea, const std::string& numero);
    linea_booking& AgregarLinea();
    linea_booking& Linea(int index);
    const linea_booking& Linea(int index) const;
    int Count() const { return static_cast<int>(lineas_.size()); }

    int ID = 0;
    int Buque = 0;
    std::string booking;
    std::string Shipper;
    std::string Commodity;

    // The second query, for the containers of one line while the line query stays open.
    foundation::TImpQuery query2;

private:
    std::vector<std::unique_ptr<linea_booking>> lineas_;
};

}  // namespace domain
