#include "domain/b_booking.h"

#include "domain/Utf8Text.h"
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
}

void Booking::Limpiar() {
    ID = 0;
    Buque = 0;
    booking.clear();
    Shipper.clear();
    Commodity.clear();
    lineas_.clear();
}

ContenedorNoDisponible::ContenedorNoDisponible(const std::string& numeroContenedor)
    : std::runtime_error("El contenedor " + numeroContenedor +
                         " cambió o fue asignado a otro booking desde que se cargó este booking. "
                         "Nada se grabó: presione \"Cargar\" y vuelva a asignar los contenedores."),
      numero(numeroContenedor) {}

void Booking::GrabarContenedores() {
    platform::odbc::RunRetryingConflicts(query.Connection(), [this] {
        platform::odbc::Transaction transaction(query.Connection());
        ExecLines({"update cntdescarga", "set booking = 0, lineabooking = 0",
                   "where booking = " + SqlInt(ID)});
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
        // stored.
        for (const auto& linea : lineas_) {
            for (int i = 0; i < linea->cnts.Count(); ++i) {
                const cnt_linea& cnt = linea->cnts.Contenedor(i);
                const bool asignado =
                    OpenLines({"select numero, booking from cntdescarga", "where id = " + SqlInt(cnt.id)}) &&
                    Field("numero").AsString() == cnt.numero && Field("booking").AsLargeInt() == ID;
                Close();
                if (!asignado) throw ContenedorNoDisponible(cnt.numero);
            }
        }
        transaction.Commit();
    });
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
