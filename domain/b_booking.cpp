#include "domain/b_booking.h"

#include <algorithm>

#include "domain/Utf8Text.h"
#include "domain/b_ContenedorDescarga.h"
#include "platform/Odbc.h"

namespace domain {

cnt_linea& cnts_linea::Agregar() {
    items_.push_back(std::make_unique<cnt_linea>());
    return *items_.back();
}

cnt_linea& cnts_linea::Contenedor(int index) { return *items_.at(static_cast<std::size_t>(index)); }

const cnt_linea& cnts_linea::Contenedor(int index) const {
    return *items_.at(static_cast<std::size_t>(index));
}

void cnts_linea::Delete(int index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

Booking::Booking(const std::string& databaseName) : RowClass(databaseName), query2(databaseName) {}

Booking::Booking(foundation::TADOConnectionEx& connection)
    : RowClass(connection), query2(connection, false) {}

void Booking::Cargar(int idBooking) {
    Limpiar();
    if (!OpenLines({"select * from booking", "where id = " + SqlInt(idBooking)})) return;
    ID = Field("ID").AsInteger();
    Buque = Field("Buque").AsInteger();
    booking = Field("booking").AsString();
    Shipper = Field("Shipper").AsString();
    Commodity = Field("Commodity").AsString();
    // Read before the lines: a change another workstation stores while the lines are read shows
    // in a line (and then in what the load stands on) or makes the save refuse; never is a
    // stored assignment taken as read without having been shown.
    const Asignaciones guardadas = Guardadas();

    ForEachRow({"select * from lineasbooking", "where booking = " + SqlInt(ID), "order by id"},
               [&] {
                   linea_booking& linea = AgregarLinea();
                   linea.id = Field("id").AsInteger();
                   linea.ncm = Field("ncm").AsString();
                   linea.cbm = Field("cbm").AsString();
                   linea.imo = Field("imo").AsInteger();
                   linea.pod = Field("pod").AsString();
                   linea.fd = Field("fd").AsString();
                   linea.veinte = Field("veinte").AsInteger();
                   linea.cuarenta = Field("cuarenta").AsInteger();
                   linea.type = Field("type").AsString();
                   linea.cnts.Clear();

                   query2.SetActive(false);
                   query2.SQL().Clear();
                   query2.SQL().Add("select * from cntdescarga");
                   query2.SQL().Add("where booking = " + SqlInt(ID));
                   query2.SQL().Add("and lineaBooking = " + SqlInt(linea.id));
                   query2.SetActive(true);
                   while (!query2.Eof()) {
                       cnt_linea& cnt = linea.cnts.Agregar();
                       cnt.id = query2.FieldByName("id").AsInteger();
                       cnt.numero = query2.FieldByName("numero").AsString();
                       cnt.tamano = query2.FieldByName("tamano").AsString();
                       cnt.indicador = query2.FieldByName("indicador").AsInteger();
                       cnt.precinto01 = query2.FieldByName("precinto01").AsString();
                       cnt.precinto02 = query2.FieldByName("precinto02").AsString();
                       query2.Next();
                   }
                   query2.SetActive(false);
               });
    Close();
    cargadas_ = Tenidas();
    for (const Asignacion& guardada : guardadas) {
        const bool deUnaLinea = std::any_of(lineas_.begin(), lineas_.end(),
                                            [&](const auto& linea) { return linea->id == guardada.linea; });
        if (!deUnaLinea) cargadas_.push_back(guardada);
    }
    std::sort(cargadas_.begin(), cargadas_.end());
}

void Booking::Limpiar() {
    ID = 0;
    Buque = 0;
    booking.clear();
    Shipper.clear();
    Commodity.clear();
    lineas_.clear();
    cargadas_.clear();
    incierta_.reset();
}

ContenedorNoDisponible::ContenedorNoDisponible(const std::string& numeroContenedor, bool agregado)
    : BookingNoGrabado(
          agregado ? "El contenedor " + numeroContenedor +
                         " cambió desde que se agregó: otro programa lo llenó, le cambió la medida o el número, "
                         "o lo asignó a otro booking. Nada se grabó: quítelo con \"Eliminar\" y presione "
                         "\"Aceptar\" de nuevo, o presione \"Cargar\"."
                   : "El contenedor " + numeroContenedor +
                         " cambió o fue asignado a otro booking desde que se cargó este booking. "
                         "Nada se grabó: presione \"Cargar\" y vuelva a asignar los contenedores."),
      numero(numeroContenedor) {}

BookingCambiado::BookingCambiado()
    : BookingNoGrabado("Otro puesto modificó los contenedores asignados a este booking después de que usted lo "
                       "cargó. Nada se grabó: presione \"Cargar\" para ver los contenedores asignados hoy y "
                       "vuelva a hacer sus cambios.") {}

Booking::Asignaciones Booking::Tenidas() const {
    Asignaciones tenidas;
    for (const auto& linea : lineas_) {
        for (int i = 0; i < linea->cnts.Count(); ++i) {
            const cnt_linea& cnt = linea->cnts.Contenedor(i);
            tenidas.push_back({cnt.id, cnt.numero, linea->id});
        }
    }
    // A container held twice is stored once.
    std::sort(tenidas.begin(), tenidas.end());
    tenidas.erase(std::unique(tenidas.begin(), tenidas.end()), tenidas.end());
    return tenidas;
}

Booking::Asignaciones Booking::Guardadas() {
    Asignaciones guardadas;
    ForEachRow({"select id, numero, lineabooking from cntdescarga", "where booking = " + SqlInt(ID)}, [&] {
        guardadas.push_back({Field("id").AsInteger(), Field("numero").AsString(), Field("lineabooking").AsInteger()});
    });
    Close();
    std::sort(guardadas.begin(), guardadas.end());
    return guardadas;
}

void Booking::GrabarContenedores() {
    const Asignaciones tenidas = Tenidas();
    try {
        platform::odbc::RunRetryingConflicts(query.Connection(), [&] { GrabarUnaVez(tenidas); });
    } catch (const platform::odbc::CommitOutcomeUnknown& lost) {
        using platform::odbc::LostWork;
        // Whether what this save wrote is what is stored now.
        std::optional<Asignaciones> leidas;
        try {
            leidas = Guardadas();
        } catch (const std::exception&) {
            try {
                Close();
            } catch (...) {
            }
        }
        if (!leidas) {
            incierta_ = tenidas;
            throw platform::odbc::LostConnectionError(lost, LostWork::Unchecked);
        }
        if (*leidas != tenidas) {
            throw platform::odbc::LostConnectionError(lost, *leidas == cargadas_ ? LostWork::NotSaved
                                                                                 : LostWork::Unknown);
        }
    }
    // Stored: the next save of this load stands on it.
    cargadas_ = tenidas;
    incierta_.reset();
}

void Booking::GrabarUnaVez(const Asignaciones& tenidas) {
    platform::odbc::Transaction transaction(query.Connection());
    // The booking's vessel call is taken first, so that another workstation saving a booking of
    // that call waits until this save ends, and then reads what it stored.
    ExecLines({"update navelos set idBarco = idBarco", "where idBarco = " + SqlInt(Buque)});
    // Another workstation may have saved this booking since it was loaded: the clearing below
    // would take its containers away unseen. What is stored must be what the load read, or
    // already what this save writes (a save whose commit lost its answer, pressed again).
    const Asignaciones guardadas = Guardadas();
    if (guardadas != cargadas_ && guardadas != tenidas && !(incierta_ && guardadas == *incierta_)) {
        throw BookingCambiado();
    }
    ExecLines({"update cntdescarga", "set booking = 0, lineabooking = 0", "where booking = " + SqlInt(ID)});
    // A container is assigned only while it is free or this booking's: one that another
    // workstation gave to another booking meanwhile keeps its booking.
    for (const auto& linea : lineas_) {
        for (int i = 0; i < linea->cnts.Count(); ++i) {
            ExecLines({"update cntdescarga", "set Booking = " + SqlInt(ID),
                       ", LineaBooking = " + SqlInt(linea->id),
                       "where id = " + SqlInt(linea->cnts.Contenedor(i).id),
                       "and (booking = 0 or booking is null or booking = " + SqlInt(ID) + ")"});
        }
    }
    // The keys held were read when the booking was loaded or the container picked; since
    // then a list save may have given the lines new keys (an old key then names another
    // container, or none) and another workstation may have taken a container. Every key
    // must still hold the number it had and now be this booking's; otherwise nothing is
    // stored. A container added since the load must also still pass the picker's check: the
    // size it was listed under and its fullness (another program may have filled the line).
    for (const auto& linea : lineas_) {
        for (int i = 0; i < linea->cnts.Count(); ++i) {
            const cnt_linea& cnt = linea->cnts.Contenedor(i);
            const bool cargado = std::binary_search(cargadas_.begin(), cargadas_.end(),
                                                    Asignacion{cnt.id, cnt.numero, linea->id});
            bool sigue = false;
            if (cargado) {
                sigue = OpenLines({"select numero, booking from cntdescarga", "where id = " + SqlInt(cnt.id)}) &&
                        Field("numero").AsString() == cnt.numero && Field("booking").AsLargeInt() == ID;
            } else if (OpenLines({"select numero, tamano, indicador, booking from cntdescarga",
                                  "where id = " + SqlInt(cnt.id)})) {
                // Assigned just now by this save, or not at all when another booking holds it.
                sigue = Field("booking").AsLargeInt() == ID &&
                        ContenedorDescarga::EsLibre(Field("numero").AsString(), Field("tamano").AsString(),
                                                    Field("indicador").AsLargeInt() != 0 ? 1 : 0, 0, cnt.numero,
                                                    CharSlice(cnt.tamano, 1, 1), cnt.indicador != 0 ? 1 : 0);
            }
            Close();
            if (!sigue) throw ContenedorNoDisponible(cnt.numero, !cargado);
        }
    }
    transaction.Commit();
}

bool Booking::TieneContenedor(const std::string& numero) const {
    for (const auto& linea : lineas_) {
        for (int i = 0; i < linea->cnts.Count(); ++i) {
            if (linea->cnts.Contenedor(i).numero == numero) return true;
        }
    }
    return false;
}

void Booking::LlenarCombo(platform::ComboItems& combo, int idBarco) {
    FillCombo(combo,
              {"select id, booking from booking", "where buque = " + SqlInt(idBarco),
               "order by booking"},
              "booking", "id");
}

void Booking::MostrarLineas(platform::ListItems& lista) const {
    lista.clear();
    for (const auto& linea : lineas_) {
        platform::ListItem item;
        item.stateIndex = linea->id;
        item.caption = linea->ncm;
        item.subItems = {linea->cbm,          linea->imo == 1 ? "SI" : "NO",
                         linea->pod,          linea->fd,
                         SqlInt(linea->veinte), SqlInt(linea->cuarenta),
                         linea->type};
        lista.push_back(std::move(item));
    }
}

void Booking::MostrarContenedores(platform::ListItems& lista, int indiceLinea,
                                  const std::string& prefijo) const {
    lista.clear();
    const cnts_linea& cnts = Linea(indiceLinea).cnts;
    for (int i = 0; i < cnts.Count(); ++i) {
        const cnt_linea& cnt = cnts.Contenedor(i);
        if (cnt.tamano.empty() || CharSlice(cnt.tamano, 1, 1) != prefijo) continue;
        platform::ListItem item;
        item.caption = cnt.numero;
        item.subItems = {cnt.tamano, cnt.precinto01, cnt.precinto02};
        lista.push_back(std::move(item));
    }
}

void Booking::AgregarContenedor(int indiceLinea, int idContenedor, int indicador,
                                const std::string& numero, const std::string& tamano,
                                const std::string& precinto01, const std::string& precinto02) {
    cnt_linea& cnt = Linea(indiceLinea).cnts.Agregar();
    cnt.id = idContenedor;
    cnt.indicador = indicador;
    cnt.numero = numero;
    cnt.tamano = tamano;
    cnt.precinto01 = precinto01;
    cnt.precinto02 = precinto02;
}

void Booking::EliminarContenedor(int indiceLinea, const std::string& numero) {
    cnts_linea& cnts = Linea(indiceLinea).cnts;
    for (int i = cnts.Count() - 1; i >= 0; --i)
        if (cnts.Contenedor(i).numero == numero) cnts.Delete(i);
}

linea_booking& Booking::AgregarLinea() {
    lineas_.push_back(std::make_unique<linea_booking>());
    return *lineas_.back();
}

linea_booking& Booking::Linea(int index) { return *lineas_.at(static_cast<std::size_t>(index)); }

const linea_booking& Booking::Linea(int index) const {
    return *lineas_.at(static_cast<std::size_t>(index));
}

}  // namespace domain
