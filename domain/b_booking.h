#pragma once
// One booking of a loading vessel call with its lines and, per line, the container lines the
// terminal assigns to it. Bookings and their lines are kept by other software (tables booking
// and lineasbooking) and only read; the assignment is written to cntdescarga.Booking and
// cntdescarga.LineaBooking.

#include <memory>
#include <optional>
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

// A save of the booking that stored nothing, for a reason the operator can act on; the text
// says what happened and what to do.
class BookingNoGrabado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The save of a booking met a container that no longer holds the number it had when it was
// loaded or picked, or that another booking holds now, or (one added since the load) that no
// longer has the size and fullness it was picked with; nothing was stored. The text names it.
class ContenedorNoDisponible : public BookingNoGrabado {
public:
    explicit ContenedorNoDisponible(const std::string& numeroContenedor, bool agregado = false);
    std::string numero;  // as the booking held it
};

// The save of a booking found that the assignments stored for it are no longer those its load
// read: another workstation saved the booking (or otherwise changed them) meanwhile. Nothing was
// stored; "Cargar" shows what is stored now.
class BookingCambiado : public BookingNoGrabado {
public:
    BookingCambiado();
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
    // one transaction: a failure leaves the stored assignments as they were.
    //
    // The save first takes the booking's vessel call (another workstation saving a booking of
    // that call waits until this one ends) and reads what is stored for the booking. Unless it is
    // what Cargar read, or already what this save writes, another workstation changed the
    // booking meanwhile: BookingCambiado, nothing stored. Every container held must then still
    // be the one its key named when it was loaded or picked (same number) and be free or this
    // booking's, and one added since the load must still have the size (first character of its
    // code) and the fullness it was picked with; otherwise ContenedorNoDisponible, nothing stored.
    //
    // When the answer to the commit is lost with the connection, the booking's assignments are
    // read again: when they are those this save wrote, it ends as any save; otherwise the error
    // says that nothing was stored, or that it is not known. While they cannot be read, the next
    // save takes them, when found, for this save's own.
    void GrabarContenedores();
    // Whether a line holds a container of exactly that number.
    bool TieneContenedor(const std::string& numero) const;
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
    // A container line assigned to a line of the booking: its key, number and booking line.
    struct Asignacion {
        int id = 0;
        std::string numero;
        int linea = 0;
        friend auto operator<=>(const Asignacion&, const Asignacion&) = default;
    };
    using Asignaciones = std::vector<Asignacion>;  // by key, each once
    // What the lines hold now (what a save writes).
    Asignaciones Tenidas() const;
    // What is stored for the booking (every container line whose booking is ID).
    Asignaciones Guardadas();
    // One run of the save's transaction (GrabarContenedores).
    void GrabarUnaVez(const Asignaciones& tenidas);

    std::vector<std::unique_ptr<linea_booking>> lineas_;
    // What is stored for the booking as Cargar (or the last save) left it: the containers of the
    // lines as read, and those of the booking under no line of it, which the save unassigns.
    Asignaciones cargadas_;
    // A save whose commit lost its answer and could not be looked for: what it wrote.
    std::optional<Asignaciones> incierta_;
};

}  // namespace domain
