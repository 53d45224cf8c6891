#pragma once
// One container line of a manifest (table cntdescarga), the tables of container data the
// program owns (cntdescarga, cntmaestro), and the look-ups and list fillers over them.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/RowClass.h"

namespace domain {

class Imo;

// Answer of the customs place check.
enum class EstadoLugar {
    Existe,        // the customs master holds the place
    NoExiste,      // the customs master does not hold it
    NoComprobable  // no customs master connection is open: the place cannot be checked
};

// The widths, in characters, of the text columns of cntdescarga (and the number's master record
// in cntmaestro) that the list editor writes. A longer text is refused by a strict server.
struct AnchosCntDescarga {
    static constexpr int numero = 13;  // cntmaestro.descr; cntdescarga.numero holds 17
    static constexpr int tamano = 10;
    static constexpr int precinto = 20;  // precinto01 .. precinto09
    static constexpr int consignatario = 100;
    static constexpr int linea = 10;
    static constexpr int puerto = 10;  // pol, pod, fdest
    static constexpr int observaciones = 200;
    static constexpr int imo = 15;
    static constexpr int codigoImo = 20;
};

class ContenedorDescarga : public RowClass {
public:
    // Both queries on the cargo database; creates cntdescarga and cntmaestro when missing.
    // `imos` answers whether a dangerous-goods code is known (the list filler marks the rest).
    ContenedorDescarga(const std::string& databaseName, Imo& imos);
    ContenedorDescarga(foundation::TADOConnectionEx& connection, Imo& imos);

    bool ExisteTabla();
    void CrearTablas();

    void Cargar(int key);  // does not clear first: a key no line holds leaves the fields as they are
    void CargarPorNumero(const std::string& numeroContenedor, int idManifiesto);
    // CargarPorNumero among the lines of the two lists of the list editor (`indicador` 0 or 1).
    void CargarPorNumeroDeListas(const std::string& numeroContenedor, int idManifiesto);
    // The manifest's line of that number that the validated-list entry works on: the line the
    // editor's lists show (CargarPorNumeroDeListas) when there is one, else a line neither list
    // shows (the one CargarPorNumero loads when one holds the number exactly as given). Numbers
    // are compared as the list editor compares them (NumeroComparable): a line stored in lower
    // case, with blanks around its number or without its hyphens is found too. Cleared, `id` 0, when there is none.
    void CargarPorNumeroPrefiriendoListas(const std::string& numeroContenedor, int idManifiesto);
    // A container number as the lists keep it: a number that CheckContainerNumber accepts in its
    // form with hyphens (TCLU1000148 and tclu-100014-8 are TCLU-100014-8), any other text as it
    // stands, a to z upper-cased.
    static std::string NumeroDeLista(std::string_view numero);
    // A container number as the list editor compares numbers: NumeroDeLista of the number without
    // the blanks and control characters around it. Empty: the text names no container.
    static std::string NumeroComparable(std::string_view numero);
    void Limpiar();
    void Grabar();
    // Every column a save writes but the key, as one text: of the fields, or of the line the
    // query stands on. Equal texts: the line holds what the fields would write.
    std::string Contenido() const;
    std::string ContenidoLeido() const;
    // After a commit whose answer was lost: whether the line of that key holds `contenido` (the
    // Contenido it was written with); Unknown, with the failure in `failure`, while it cannot be
    // read. The fields are not touched.
    Lookup BuscarEscrita(int key, const std::string& contenido, std::optional<platform::odbc::OdbcError>& failure);
    // The key and Contenido of each line of the manifest's two lists (`indicador` 0 or 1), in
    // key order. The fields are not touched.
    std::vector<std::pair<int, std::string>> LineasDeListas(int idManifiesto);
    // Stores the two seals and the full/empty flag of the manifest's line of that number (the
    // one CargarPorNumeroPrefiriendoListas loads) and leaves its other columns as they are. False
    // when the manifest has no such line. The fields are not touched.
    bool GrabarPrecintos(const std::string& numeroContenedor, int idManifiesto, const std::string& sello1,
                         const std::string& sello2, bool lleno);

    // Whether the place code (AA BBB: country, any separator, place) is a place of dua00132 in
    // the customs master database. False both for an unknown place and when no customs master
    // connection is open; ComprobarLugar tells the two apart.
    bool ExisteLugar(const std::string& codigo);
    EstadoLugar ComprobarLugar(const std::string& codigo);
    // Whether a customs master connection is open, so that places can be checked at all.
    static bool LugarComprobable();

    // For one piece of work (the list editor's "Aceptar": its port check and its save) the
    // customs master is asked about each place once: while an object of this class lives, the
    // place look-ups of the line object answer a place asked before from what it answered then.
    // A place is its country and place code as the look-up reads them from the code. Objects may
    // nest; each remembers only its own span.
    class LugaresRecordados {
    public:
        explicit LugaresRecordados(ContenedorDescarga& linea);
        ~LugaresRecordados();
        LugaresRecordados(const LugaresRecordados&) = delete;
        LugaresRecordados& operator=(const LugaresRecordados&) = delete;

    private:
        friend class ContenedorDescarga;
        ContenedorDescarga& linea_;
        LugaresRecordados* anterior_;
        std::map<std::pair<std::string, std::string>, EstadoLugar> lugares_;
    };

    void LlenarLista(platform::ListItems& lista, int idManifiesto, int lleno);
    // The manifest's lines that neither list of the editor shows (`indicador` NULL or neither 0
    // nor 1, as other software and older versions left them), in key order, as LlenarLista
    // gives its rows, with one more sub-item: the stored `indicador` ("NULL" when it is NULL).
    void LlenarLineasFueraDeListas(platform::ListItems& lista, int idManifiesto);
    // The key and number of each of those lines, in key order.
    std::vector<std::pair<int, std::string>> NumerosFueraDeListas(int idManifiesto);
    void PuertosTransbordo(std::string& polOut, std::string& podOut, int idManifiesto);
    void LlenarListaConvalidada(platform::ListItems& lista, int idManifiesto);
    void LlenarComboLibres(platform::ComboItems& combo, const std::string& prefijo, int lleno);
    // Whether the line loaded is still one that LlenarComboLibres with that prefix and fullness
    // offered under that number: it exists, holds that number and that fullness, its size code
    // begins with the prefix and it belongs to no booking. A list save gives every line of its
    // manifest a new key, so a key read earlier may name another container by now, or none.
    bool SigueLibre(const std::string& numeroOfrecido, const std::string& prefijo, int lleno) const;
    // The same check on the values of a line as stored (`indicador` and `booking` as read, NULL
    // as 0): it holds that number and that fullness, its size code begins with the prefix and it
    // belongs to no booking.
    static bool EsLibre(const std::string& numero, const std::string& tamano, int indicador, int booking,
                        const std::string& numeroOfrecido, const std::string& prefijo, int lleno);
    std::string CodigoAnp(const std::string& codigoExterno);
    std::string CodigoTipo(const std::string& codigoExterno);
    void BorrarManifiesto(int idManifiesto);
    // Deletes the manifest's lines of the two lists of the editor (`indicador` 0 or 1); lines
    // of any other `indicador` stay.
    void BorrarLineasDeListas(int idManifiesto);
    // Deletes the lines of these keys.
    void BorrarLineas(const std::vector<int>& keys);

    // The second query on the cargo database (the first is the pattern's `query`); the class
    // never uses it, the cost calculation borrows both.
    foundation::TImpQuery query2;

    int id = 0;
    int manifiesto = 0;
    std::string numero;
    std::string calificador;
    std::string tamano;
    bool indicador = false;  // full container
    std::string precinto01, precinto02, precinto03, precinto04, precinto05, precinto06,
        precinto07, precinto08, precinto09;
    bool numerado = false;
    double pesobruto = 0.0;
    int estado = 0;
    std::string operacion;
    double minima = 0.0;
    double maxima = 0.0;
    std::string condicion;
    int transito = 0;
    int opera = 0;
    std::string consignatario;
    std::string linea;
    std::string pol;
    std::string pod;
    std::string fdest;
    std::string observaciones;
    double tara = 0.0;
    std::string imo;
    int Booking = 0;
    int LineaBooking = 0;
    int sobredimension = 0;
    std::string CodigoImo;

private:
    void Iniciar();
    // The keys of the look-ups by number; none when no line is found. The fields are not touched.
    std::optional<int> ClaveDeListas(const std::string& numeroContenedor, int idManifiesto);
    std::optional<int> ClavePrefiriendoListas(const std::string& numeroContenedor, int idManifiesto);
    void AgregarIndices();
    void CrearTablaMaestro();
    std::string TipoReal();

    Imo& imos_;
    LugaresRecordados* lugaresRecordados_ = nullptr;
};

}  // namespace domain
