/*
 * Loads, saves and looks up container master records in cntmaestro, and fills combos from it and
 * from tipo_cont. Cargar clears the fields before it reads, so a key no record holds leaves every
 * field cleared and `id` 0. CargarPorDescr finds the key by the text in Descr and then loads that
 * record. Grabar hands SaveRow the update text and a check that compares Contenido with
 * ContenidoLeido: the same columns in the same order, once built from the fields and once from the
 * row the query stands on.
 */
#include "domain/b_MaestroCNT.h"

namespace domain {
MaestroCNT::MaestroCNT(const std::string& databaseName) : RowClass(databaseName) {}

MaestroCNT::MaestroCNT(foundation::TADOConnectionEx& connection) : RowClass(connection) {}

void MaestroCNT::Cargar(int key) {
    Limpiar();
    // When OpenLines finds no row, the early return keeps the values Limpiar just set, so stale
    // fields from an earlier load never survive.
    if (!OpenLines({"select * from cntmaestro", "where id = " + SqlInt(key)})) return;
    id = Field("ID").AsInteger();
    Descr = Field("Descr").AsString();
    armador = Field("armador").AsInteger();
    cliente = Field("cliente").AsInteger();
    tipo = Field("tipo").AsInteger();
    tara = Field("tara").AsFloat();
    wMax = Field("wMax").AsFloat();
    obs = Field("obs").AsString();
    fecha_Manufactura = Field("fecha_Manufactura").AsFloat();
}

void MaestroCNT::Limpiar() {
    id = armador = cliente = tipo = 0;
    Descr.clear();
    obs.clear();
    tara = wMax = fecha_Manufactura = 0.0;
}

namespace {
const RowTable kMaestro{"cntmaestro", "id"};
const RowTable kMaestroInsert{"cntmaestro", "ID"};
}  // namespace

void MaestroCNT::Grabar() {
    // A new record: select max(id) as maxid from cntmaestro / insert into cntmaestro(ID) /
    // values(key), and the update, in one transaction (see SaveRow), so a failing update leaves
    // no row that holds only its key and `id` stays 0.
    SaveRow(kMaestro, kMaestroInsert, id, [this] {
        return SqlLines{"update cntmaestro set",
                        "Descr = " + Quote(Descr),
                        ", armador = " + SqlInt(armador),
                        ", cliente = " + SqlInt(cliente),
                        ", tipo = " + SqlInt(tipo),
                        ", tara = " + SqlFloat(tara),
                        ", wMax = " + SqlFloat(wMax),
                        ", obs = " + Quote(obs),
                        ", fecha_Manufactura = " + SqlFloat(fecha_Manufactura),
                        "where id = " + SqlInt(id)};
    }, [this] { return ContenidoLeido() == Contenido(); });
}

std::string MaestroCNT::Contenido() const {
    std::string texto;
    AppendContent(texto, Descr);
    AppendContent(texto, obs);
    // Numbers go through SqlInt and SqlFloat, as ContenidoLeido does with the stored columns, so
    // equal values give equal text; both methods must append the columns in the same order or the
    // check after a save fails.
    for (int valor : {armador, cliente, tipo}) AppendContent(texto, SqlInt(valor));
    for (double valor : {tara, wMax, fecha_Manufactura}) AppendContent(texto, SqlFloat(valor));
    return texto;
}

std::string MaestroCNT::ContenidoLeido() const {
    std::string texto;
    AppendContent(texto, Field("Descr").AsString());
    AppendContent(texto, Field("obs").AsString());
    // Integer columns are read as large integers but formatted with the same SqlInt as the fields,
    // so only the value decides the comparison.
    for (const char* columna : {"armador", "cliente", "tipo"}) AppendContent(texto, SqlInt(Field(columna).AsLargeInt()));
    for (const char* columna : {"tara", "wMax", "fecha_Manufactura"}) AppendContent(texto, SqlFloat(Field(columna).AsFloat()));
    return texto;
}

bool MaestroCNT::Existe(const std::string& numero) {
    return OpenLines({"Select id From cntmaestro", "Where Descr = " + Quote(numero)});
}

int MaestroCNT::ObtenerId(const std::string& numero) {
    return LookupInt({"select id from cntmaestro", "where descr = " + Quote(numero)}, "id");
}

void MaestroCNT::CargarPorDescr(const std::string& numero) { Cargar(ObtenerId(numero)); }

void MaestroCNT::LlenarCombo(platform::ComboItems& combo, int clienteFiltro, int tipoFiltro,
                             int armadorFiltro) {
    // The clause "id = id" holds for any row with a non-NULL id, so each optional filter below can
    // begin with "and"; a filter of 0 or less adds nothing.
    SqlLines sql{"select id, descr from cntmaestro", "where id = id"};
    if (armadorFiltro > 0) sql.push_back("and Armador = " + SqlInt(armadorFiltro));
    if (tipoFiltro > 0) sql.push_back("And Tipo = " + SqlInt(tipoFiltro));
    if (clienteFiltro > 0) sql.push_back("And Cliente = " + SqlInt(clienteFiltro));
    sql.emplace_back("Order By Descr;");
    FillCombo(combo, sql, "Descr", "ID");
}

void MaestroCNT::LlenarTipos(platform::ComboItems& combo) {
    FillCombo(combo, {"select cod_ext from tipo_cont", "order by cod_ext"}, "cod_ext");
}

}  // namespace domain
