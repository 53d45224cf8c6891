// Manifests: the shared table manifiestos, its key, the lookups and the list of vessel calls.

#include "DomainDb.h"
#include "domain/ClaveNueva.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/ob_recintos.h"
#include "platform/DateTime.h"

#include <functional>

namespace domaintest {
namespace {

const char* const kCarriedColumns =
    "id, clave, transportista, nombre, partida, destino, frontera, nroviaje, matricula, pais, "
    "llegada, observacion, numerado, estado, operacion, arribo, opera, oficial, mensaje, "
    "archivado, ult_puerto, fin_descarga, tipo_oper, idcapitan, llegada_pdestino, "
    "salida_pdestino, puerto_escala, tipo";

class ManifiestoTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        db().LoadCargoSchema(false);
        armador = std::make_unique<domain::Armador>(db().ado());
        servicio = std::make_unique<domain::Servicio>(db().ado());
        areas = std::make_unique<domain::recintos>(db().ado());
        manif = std::make_unique<domain::manif>(db().ado(), *armador, *servicio, *areas);
    }

    void InsertManifest(int id, const std::string& clave, const std::string& nombre,
                        const std::string& viaje, int tipo) {
        const auto q = [](const std::string& text) { return foundation::TImpQuery::QuoteSQL(text); };
        db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo) values (" +
                  std::to_string(id) + ", " + q(clave) + ", " + q(nombre) + ", " + q(viaje) + ", " +
                  std::to_string(tipo) + ")");
    }

    std::unique_ptr<domain::Armador> armador;
    std::unique_ptr<domain::Servicio> servicio;
    std::unique_ptr<domain::recintos> areas;
    std::unique_ptr<domain::manif> manif;
};

TEST_P(ManifiestoTest, LoadAndSaveLeaveEveryCarriedColumnUnchanged) {
    db().Exec("insert into manifiestos (" + std::string(kCarriedColumns) + ") values ("
              "7, '1  1012345  123420100101', 'TRANSPORTES O''HIGGINS', 'MSC ARIANE', "
              "'SANTOS', 'BUENOS AIRES', '2024-03-15 14:05:09', 'V\\01', 'ABC-123', 858, "
              "'2024-03-16 00:00:00', 'obs; -- \"x\" ñandú', 1, '3', 'M', '2024-03-17 08:30:00', "
              "5, 6, 5000000000, 1, 'MONTEVIDEO', 12.5, 'X', 9, '2024-03-20 10:00:00', "
              "'2024-03-21 11:00:00', 1, 1)");
    const auto before = db().Row("select " + std::string(kCarriedColumns) +
                                 " from manifiestos where id = 7");
    ASSERT_TRUE(manif->Cargar(7));
    EXPECT_EQ(manif->id, 7u);
    EXPECT_EQ(manif->tipo, 1);
    EXPECT_EQ(manif->tipoTransporte, 1);
    EXPECT_EQ(manif->recinto, 1234);
    EXPECT_EQ(manif->mensaje, 5000000000LL);
    EXPECT_TRUE(manif->numerado);
    EXPECT_TRUE(manif->archivado);
    EXPECT_TRUE(manif->puerto_escala);
    EXPECT_DOUBLE_EQ(manif->fin_descarga, 12.5);
    manif->Grabar();
    EXPECT_EQ(db().Row("select " + std::string(kCarriedColumns) + " from manifiestos where id = 7"),
              before);

    // A negative message number is written back unchanged too.
    db().Exec("update manifiestos set mensaje = -7 where id = 7");
    ASSERT_TRUE(manif->Cargar(7));
    EXPECT_EQ(manif->mensaje, -7);
    manif->Grabar();
    EXPECT_EQ(db().Text("select mensaje from manifiestos where id = 7"), "-7");
}

TEST_P(ManifiestoTest, TheUpdateStatementLineByLine) {
    InsertManifest(3, "1  0012345  123420100101", "MSC ARIANE", "V01", 0);
    ASSERT_TRUE(manif->Cargar(3));
    manif->transportista = "O'H";
    manif->fin_descarga = 2.25;
    manif->llegada = *platform::EncodeDateTime({2024, 3, 15, 14, 5, 9});
    manif->puerto_escala = true;
    db().Record();
    manif->Grabar();
    EXPECT_EQ(db().Recorded(),
              (std::vector<Lines>{{"select * from manifiestos where id=3"},
                                  {"update manifiestos set ",
                                   "clave=clave,",  // unchanged: left as stored
                                   "transportista='O''H',",  // NULL when loaded, changed
                                   "nombre=nombre,",
                                   "partida=partida,",  // NULL when loaded and left alone: stays NULL
                                   "destino=destino,",
                                   "frontera=frontera,",
                                   "nroviaje=nroviaje,",
                                   "matricula=matricula,",
                                   "pais=pais,",
                                   "llegada='2024-03-15 14:05:09',",
                                   "observacion=observacion,",
                                   "numerado=numerado,",
                                   "arribo=arribo,",
                                   "fin_descarga=2.25,",
                                   "ult_puerto=ult_puerto,",
                                   "tipo_oper='N',",  // a blank tipo_oper becomes "N"
                                   "opera=opera,",
                                   "mensaje=mensaje,",
                                   "estado=estado,",
                                   "oficial=oficial,",
                                   "idcapitan=idcapitan,",
                                   "llegada_pdestino=llegada_pdestino,",
                                   "salida_pdestino=salida_pdestino,",
                                   "puerto_escala=1,",
                                   "archivado=archivado,",
                                   "operacion=operacion",
                                   "where id=3"}}));
}

// The table belongs to other software: a load and a save leave a full-precision fin_descarga
// and the NULL columns as they were; what the program changes is written.
TEST_P(ManifiestoTest, LoadAndSaveKeepFullPrecisionAndNulls) {
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, tipo_oper, fin_descarga) values "
              "(8, '1  1012345  123420100101', 'MSC ARIANE', 'V01', 1, 'X', 0.1234567890123456)");
    const std::string columns = std::string(kCarriedColumns) + ", fin_descarga * 1e16 as exacto";
    const auto before = db().Row("select " + columns + " from manifiestos where id = 8");
    ASSERT_TRUE(manif->Cargar(8));
    manif->Grabar();
    auto after = db().Row("select " + columns + " from manifiestos where id = 8");
    EXPECT_EQ(after, before);
    EXPECT_EQ(db().Text("select count(*) from manifiestos where id = 8 and partida is null and "
                        "frontera is null and pais is null and mensaje is null and archivado is null"),
              "1");
    EXPECT_EQ(db().Text("select fin_descarga = 0.1234567890123456e0 from manifiestos where id = 8"), "1");

    // Changed fields are written, at full precision; the rest stays NULL.
    manif->partida = "SANTOS";
    manif->pais = 858;
    manif->fin_descarga = 0.1 + 0.2;  // 0.30000000000000004: seventeen digits
    manif->Grabar();
    EXPECT_EQ(db().Row("select partida, pais, destino is null, fin_descarga = 0.30000000000000004e0, "
                       "fin_descarga = 0.3e0 from manifiestos where id = 8"),
              (std::vector<std::string>{"SANTOS", "858", "1", "1", "0"}));

    // A manifest cleared and written anew has no NULLs of a load to keep.
    manif->Limpiar();
    manif->id = 8;
    manif->clave = "1  1012345  123420100101";
    manif->Grabar();
    EXPECT_EQ(db().Row("select destino, archivado from manifiestos where id = 8"),
              (std::vector<std::string>{"", "0"}));
}

// Every carried column as the database holds it, read as text (no date-time conversion on the
// way): the type SQLite stored and the text, or MariaDB's own text of the value.
std::string StoredTextOfEveryColumn(DomainDb& db, int id) {
    const bool sqlite = db.product() == Product::SQLite;
    std::string select;
    for (std::string rest = kCarriedColumns; !rest.empty();) {
        const auto comma = rest.find(',');
        std::string column = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 2);
        if (!select.empty()) select += sqlite ? " || '|' || " : ", ";
        select += sqlite ? "typeof(" + column + ") || ':' || coalesce(" + column + ", '')"
                         : "coalesce(cast(" + column + " as char), '<NULL>')";
    }
    if (!sqlite) select = "concat_ws('|', " + select + ")";
    return db.Text("select " + select + " from manifiestos where id = " + std::to_string(id));
}

// Dates that other software keeps in forms a date-time field cannot hold: with fractions of a
// second, as text in another form (SQLite), the server's zero dates (MariaDB); flags and a
// registration in forms of their own. A load and a save that change nothing leave every column
// as it was stored; a changed date is written, and only it.
TEST_P(ManifiestoTest, LoadAndSaveLeaveDatesInOtherFormsAsStored) {
    const bool sqlite = db().product() == Product::SQLite;
    if (!sqlite) {
        // Other software's table may keep fractions of a second.
        db().Exec("alter table manifiestos modify llegada_pdestino datetime(3)");
    }
    const std::string dates =
        sqlite ? "'2024-03-15T14:05:09', '2024-03-16 00:00', '1899-12-30', "
                 "'2021-06-15 08:00:00.500', '2021-06-16 08:00:00.123456'"
               : "'0000-00-00 00:00:00', '2020-00-00 00:00:00', '2024-03-17 08:30:00', "
                 "'2021-06-15 08:00:00.500', '0000-00-00 00:00:00'";
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, tipo_oper, frontera, llegada, arribo, "
              "llegada_pdestino, salida_pdestino, matricula, numerado, archivado, puerto_escala) values ("
              "21, '1  1012345  123420100101', 'MSC ARIANE', 'V01', 1, 'X', " + dates +
              ", 'abc-123', -1, 2, -1)");
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, tipo_oper, llegada_pdestino) values ("
              "22, '1  1012345  123420100102', 'MSC ARIANE', 'V02', 1, 'X', '2021-06-15 08:00:00.500')");
    const std::string before = StoredTextOfEveryColumn(db(), 21);
    const std::string otherBefore = StoredTextOfEveryColumn(db(), 22);
    ASSERT_NE(before.find("08:00:00.500"), std::string::npos) << before;
    if (!sqlite) {
        ASSERT_NE(before.find("2020-00-00 00:00:00"), std::string::npos) << before;
    }

    ASSERT_TRUE(manif->Cargar(21));
    manif->Grabar();
    EXPECT_EQ(StoredTextOfEveryColumn(db(), 21), before);
    // Through the key too, and twice.
    ASSERT_TRUE(manif->BuscarClave("1  1012345  123420100102"));
    manif->Grabar();
    manif->Grabar();
    EXPECT_EQ(StoredTextOfEveryColumn(db(), 22), otherBefore);
    EXPECT_EQ(StoredTextOfEveryColumn(db(), 21), before);

    // A date the program changes is written; every other column stays as stored.
    ASSERT_TRUE(manif->Cargar(21));
    manif->salida_pdestino = *platform::EncodeDateTime({2024, 5, 2, 10, 0, 0});
    manif->Grabar();
    EXPECT_EQ(db().Text("select salida_pdestino from manifiestos where id = 21"), "2024-05-02 10:00:00");
    db().Exec("update manifiestos set salida_pdestino = " +
              std::string(sqlite ? "'2021-06-16 08:00:00.123456'" : "'0000-00-00 00:00:00'") + " where id = 21");
    EXPECT_EQ(StoredTextOfEveryColumn(db(), 21), before);
}

// A loaded manifest that other software deletes before the save is inserted anew; when the
// database gives the new row the id of the deleted one, every column is still written from its
// field (the new row holds only what the insert wrote).
TEST_P(ManifiestoTest, ANewRowUnderTheIdOfTheDeletedLoadedManifestGetsEveryField) {
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, partida, observacion, llegada_pdestino) "
              "values (30, '1  1012345  123420100101', 'MSC ARIANE', 'V01', 1, 'SANTOS', 'OBS', "
              "'2021-06-15 08:00:00')");
    ASSERT_TRUE(manif->Cargar(30));
    db().Exec("delete from manifiestos where id = 30");
    db().Exec(db().product() == Product::SQLite
                  ? "update sqlite_sequence set seq = 29 where name = 'manifiestos'"
                  : "alter table manifiestos auto_increment = 30");
    manif->Grabar();
    EXPECT_EQ(manif->id, 30u);
    EXPECT_EQ(db().Row("select clave, partida, observacion, llegada_pdestino, tipo_oper from manifiestos where id = 30"),
              (std::vector<std::string>{"1  1012345  123420100101", "SANTOS", "OBS", "2021-06-15 08:00:00", "N"}));
}

TEST_P(ManifiestoTest, ANewManifestGetsItsIdStateZeroAndUnregistered) {
    manif->Limpiar();
    manif->clave = "1  0012345  123420100101";
    manif->nombre = "CAP SAN ANTONIO";
    manif->nroviaje = "V'7";
    manif->tipo = 1;
    manif->tipo_oper = "   ";
    db().Record();
    manif->Grabar();
    const auto statements = db().Recorded();
    ASSERT_EQ(statements.size(), 5u);
    EXPECT_EQ(statements[0], Lines{"select * from manifiestos where id=0"});
    EXPECT_EQ(statements[1], Lines{"select max(id) as maxid from manifiestos"});
    EXPECT_EQ(statements[2], Lines{"insert into manifiestos (clave,numerado,nombre,nroviaje,tipo) "
                                   "values ('1  0012345  123420100101',0,'CAP SAN ANTONIO','V''7',1)"});
    EXPECT_EQ(statements[3], (Lines{"select * from manifiestos", "where nombre='CAP SAN ANTONIO'",
                                    "and nroviaje='V''7'", "and tipo=1"}));
    ASSERT_GT(manif->id, 0u);
    EXPECT_EQ(manif->tipo_oper, "N");
    const auto id = std::to_string(manif->id);
    EXPECT_EQ(db().Row("select estado, numerado, archivado, tipo_oper, tipo, frontera, mensaje "
                       "from manifiestos where id = " + id),
              (std::vector<std::string>{"0", "0", "0", "N", "1", "1899-12-30 00:00:00", "0"}));
    EXPECT_EQ(manif->ObtenerId("CAP SAN ANTONIO", "V'7", 1), static_cast<int>(manif->id));

    // The next new one gets another id.
    const auto first = manif->id;
    manif->Limpiar();
    manif->nombre = "CAP SAN ANTONIO";
    manif->nroviaje = "V'7";
    manif->tipo = 0;
    manif->Grabar();
    EXPECT_NE(manif->id, first);
    EXPECT_EQ(manif->ObtenerId("CAP SAN ANTONIO", "V'7", 0), static_cast<int>(manif->id));
}

// A new manifest whose update fails leaves no half-written row and keeps its id 0.
TEST_P(ManifiestoTest, AFailingUpdateOfANewManifestLeavesNothingBehind) {
    manif->Limpiar();
    manif->nombre = "MSC ARIANE";
    manif->nroviaje = "V01";
    if (db().product() == Product::SQLite) {
        // SQLite does not enforce column widths: a trigger refuses the value instead.
        db().Exec("create trigger refuse_remark before update on manifiestos "
                  "when new.observacion = 'REFUSED' begin select raise(abort, 'refused'); end");
        manif->observacion = "REFUSED";
    } else {
        manif->observacion = std::string(201, 'x');  // one character more than the column
    }
    EXPECT_ANY_THROW(manif->Grabar());
    EXPECT_EQ(manif->id, 0u);
    EXPECT_EQ(db().Count("manifiestos"), 0);
    EXPECT_EQ(manif->ObtenerId("MSC ARIANE", "V01", 0), 0);

    manif->observacion = "ok";
    manif->Grabar();
    EXPECT_GT(manif->id, 0u);
    EXPECT_EQ(db().Count("manifiestos"), 1);
}

// Other software keeps manifiestos and its ids; the program, navelos and cntdescarga hold an id
// in a 32-bit integer. A new manifest whose id would not fit is refused with the message of
// every other table's keys, and nothing is stored: with the last id of the range stored, and
// with the database's counter past the range after that row was deleted.
TEST_P(ManifiestoTest, ANewManifestWhoseIdWouldNotFitIsRefusedAndNothingIsStored) {
    const bool sqlite = db().product() == Product::SQLite;
    const auto newManifest = [&] {
        manif->Limpiar();
        manif->clave = "1  0012345  123420100101";
        manif->nombre = "CAP SAN ANTONIO";
        manif->nroviaje = "V07";
        manif->Grabar();
    };
    InsertManifest(2147483646, "", "OTRO", "V01", 0);
    newManifest();
    EXPECT_EQ(manif->id, 2147483647u);  // the last id of the range is still given

    const auto stored = db().Column("select id from manifiestos order by id");
    try {
        newManifest();
        ADD_FAILURE() << "a manifest was stored under id " << manif->id;
    } catch (const domain::ClaveFueraDeRango& e) {
        EXPECT_EQ(e.tabla(), "manifiestos");
        EXPECT_EQ(std::string(e.what()), "La tabla manifiestos no admite filas nuevas: su mayor clave es 2147483647 "
                                         "y la columna admite claves hasta 2147483647.");
    }
    EXPECT_EQ(manif->id, 0u);
    EXPECT_EQ(db().Column("select id from manifiestos order by id"), stored);

    // The top row deleted: the database's counter stays past the range.
    db().Exec("delete from manifiestos where id = 2147483647");
    if (sqlite) ASSERT_EQ(db().Text("select seq from sqlite_sequence where name = 'manifiestos'"), "2147483647");
    try {
        newManifest();
        ADD_FAILURE() << "a manifest was stored under id " << manif->id;
    } catch (const domain::ClaveFueraDeRango& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("La tabla manifiestos no admite filas nuevas: la clave que la base de datos le da") +
                      (sqlite ? " (2147483648)" : "") + " no cabe en la columna, que admite claves de 1 a 2147483647.");
    }
    EXPECT_EQ(manif->id, 0u);
    EXPECT_EQ(db().Column("select id from manifiestos order by id"), std::vector<std::string>{"2147483646"});
    EXPECT_EQ(manif->ObtenerId("CAP SAN ANTONIO", "V07", 0), 0);
}

// Other software's manifests on SQLite may hold any 64-bit id; the program keeps manifest ids in
// 32-bit integers, where 4294967337 would be manifest 41 and 3000000000 a negative id. Every
// read of a manifest id (by name, voyage and type; by its key text; by id) refuses an id outside
// 1 to 2147483647 with the table, column and value, and leaves the record as it was. Ids of 0
// and below fit an integer column on MariaDB too.
TEST_P(ManifiestoTest, AnIdOutsideTheKeyRangeIsRefusedWhereverItIsRead) {
    const bool sqlite = db().product() == Product::SQLite;
    InsertManifest(41, "1  0000041  100220240101", "CUAU-000041-1", "V41", 0);
    InsertManifest(-5, "1  0000005  100220240101", "NEGATIVO", "N5", 0);
    if (sqlite) {
        db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo) values "
                  "(4294967337, '1  0000337  100220240101', 'GRANDE', 'G1', 0)");
        db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo) values "
                  "(3000000000, '1  0000300  100220240101', 'GRANDE', 'G2', 1)");
    }
    const auto before = db().Column("select " + std::string(kCarriedColumns) + " from manifiestos order by id");
    const auto refusal = [](const std::string& id) {
        return "'" + id + "' no es una clave válida (tabla manifiestos, campo id): el programa admite claves de 1 a "
                          "2147483647 y no trabaja con esa fila.";
    };
    // Each read gives the id it found (or the id of the record it loaded).
    const auto refused = [&](const std::function<long long()>& read, const std::string& id) {
        try {
            const long long found = read();
            ADD_FAILURE() << "manifest " << id << " was read as " << found;
        } catch (const domain::ClaveFueraDeRango& e) {
            EXPECT_EQ(e.tabla(), "manifiestos");
            EXPECT_EQ(std::string(e.what()), refusal(id));
        }
    };

    ASSERT_TRUE(manif->Cargar(41));
    struct Caso {
        std::string id;
        std::function<long long()> read;
    };
    std::vector<Caso> casos = {
        {"-5", [&] { return manif->ObtenerId("NEGATIVO", "N5", 0); }},
        {"-5", [&] { return manif->BuscarClave("1  0000005  100220240101") ? manif->id : -1LL; }},
    };
    if (sqlite) {
        casos.push_back({"4294967337", [&] { return manif->ObtenerId("GRANDE", "G1", 0); }});
        casos.push_back({"4294967337", [&] { return manif->BuscarClave("1  0000337  100220240101") ? manif->id : -1LL; }});
        casos.push_back({"3000000000", [&] { return manif->ObtenerId("GRANDE", "G2", 1); }});
        casos.push_back({"3000000000", [&] { return manif->BuscarClave("1  0000300  100220240101") ? manif->id : -1LL; }});
        casos.push_back({"3000000000", [&] { return manif->Cargar(3000000000U) ? manif->id : -1LL; }});
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        refused(caso.read, caso.id);
        // The manifest loaded before is still the one in the record.
        EXPECT_EQ(manif->id, 41U);
        EXPECT_EQ(manif->nombre, "CUAU-000041-1");
    }
    // The record saves as the manifest it is, and nothing else changed.
    manif->Grabar();
    EXPECT_EQ(db().Column("select " + std::string(kCarriedColumns) + " from manifiestos order by id"), before);
    EXPECT_EQ(manif->ObtenerId("CUAU-000041-1", "V41", 0), 41);
    EXPECT_EQ(manif->ObtenerId("GRANDE", "G9", 0), 0);  // none is still none
}

TEST_P(ManifiestoTest, ClearGivesZeroDatesAndStateZero) {
    InsertManifest(3, "1  0012345  123420100101", "X", "V", 0);
    ASSERT_TRUE(manif->Cargar(3));
    manif->Limpiar();
    EXPECT_EQ(manif->id, 0u);
    EXPECT_EQ(manif->clave, "");
    EXPECT_EQ(manif->estado, "0");
    EXPECT_EQ(manif->llegada.value, 0.0);
    EXPECT_EQ(manif->tipo, 0);
    EXPECT_FALSE(manif->numerado);
}

TEST_P(ManifiestoTest, LookupsByIdKeyAndNameVoyageType) {
    InsertManifest(5, "1  1012345  123420100101", "MSC ARIANE", "V01", 1);
    InsertManifest(6, "1  0012345  123420100101", "MSC ARIANE", "V01", 0);
    InsertManifest(8, "KEY'S", "ÑANDÚ \\", "V;--", 0);

    db().Record();
    EXPECT_EQ(manif->ObtenerId("MSC ARIANE", "V01", 0), 6);
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select id", "from manifiestos",
                                                    "where Nombre='MSC ARIANE'",
                                                    "and NroViaje = 'V01'", "and tipo= 0"}}));
    EXPECT_EQ(manif->ObtenerId("MSC ARIANE", "V01", 1), 5);
    EXPECT_EQ(manif->ObtenerId("MSC ARIANE", "V02", 1), 0);
    EXPECT_EQ(manif->ObtenerId("ÑANDÚ \\", "V;--", 0), 8);

    db().Record();
    EXPECT_TRUE(manif->BuscarClave("KEY'S"));
    EXPECT_EQ(db().Recorded(), (std::vector<Lines>{{"select * from manifiestos where clave='KEY''S'"},
                                                  {"select * from manifiestos where id=8"}}));
    EXPECT_EQ(manif->id, 8u);
    EXPECT_EQ(manif->nombre, "ÑANDÚ \\");

    // A miss returns false and leaves the record as it was.
    EXPECT_FALSE(manif->Cargar(99));
    EXPECT_FALSE(manif->BuscarClave("NONE"));
    EXPECT_EQ(manif->id, 8u);
    EXPECT_EQ(manif->nroviaje, "V;--");
}

TEST_P(ManifiestoTest, NumbersTakenFromTheKeyAndFlagsAsLoaded) {
    struct Case {
        std::string clave;
        int tipoTransporte, tipo, recinto;
    };
    const std::vector<Case> cases{
        {"1  1012345  123420100101", 1, 1, 1234},
        {"1  0012345  56", 1, 0, 56},
        {"", 0, 0, 0},
        {"12 X", 12, 0, 0},
        {"1  0012345  12", 1, 0, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clave);
        db().Exec("delete from manifiestos");
        InsertManifest(1, c.clave, "N", "V", 0);
        ASSERT_TRUE(manif->Cargar(1));
        EXPECT_EQ(manif->tipoTransporte, c.tipoTransporte);
        EXPECT_EQ(manif->tipo, c.tipo);
        EXPECT_EQ(manif->recinto, c.recinto);
    }

    db().Exec("update manifiestos set archivado = 2, puerto_escala = -1, numerado = -1, "
              "matricula = 'abc-ñ1' where id = 1");
    ASSERT_TRUE(manif->Cargar(1));
    EXPECT_FALSE(manif->archivado);
    EXPECT_FALSE(manif->puerto_escala);
    EXPECT_TRUE(manif->numerado);
    EXPECT_EQ(manif->matricula, "ABC-ñ1");
}

TEST_P(ManifiestoTest, TheListOfVesselCallsWithTheirManifests) {
    db().Exec("insert into recintos values (1234, 'TERMINAL CUENCA DEL PLATA', 1, 'T')");
    domain::NombreBarco nombres(db().ado());
    domain::Barco barco(db().ado());
    armador->Limpiar();
    armador->nombre = "MSC";
    armador->Grabar();
    servicio->Limpiar();
    servicio->nombre = "SAEC";
    servicio->Grabar();

    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, llegada) values "
              "(1, 'k1', 'MSC ARIANE', 'V01', 0, '2024-03-15 00:00:00')");
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, llegada) values "
              "(2, 'k2', 'CAP SAN ANTONIO', 'A''1', 1, '2024-04-01 00:00:00')");
    db().Exec("insert into manifiestos (id, clave, nombre, nroviaje, tipo, llegada) values "
              "(3, 'k3', 'MSC ARIANE', 'V02', 1, '2024-05-01 00:00:00')");
    const auto call = [&](int manifiesto, const std::string& viaje, int tipo, int arm, int serv,
                          int recinto) {
        barco.Limpiar();
        barco.IDManifiesto = manifiesto;
        barco.Viaje = viaje;
        barco.Tipo = tipo;
        barco.idArmador = arm;
        barco.idServicio = serv;
        barco.Recinto = recinto;
        barco.NumCiep = "2024000" + std::to_string(manifiesto);
        barco.ViajeANP = "4" + std::to_string(manifiesto);
        barco.Grabar();
    };
    call(1, "V01", 0, 1, 1, 1234);
    call(2, "A'1", 0, 7, 0, 0);   // the call's type differs from its manifest's
    call(3, "V02", 1, 1, 1, 4321);
    call(9, "V09", 0, 1, 1, 1234);  // its manifest does not exist

    platform::ListItems list{platform::ListItem{"stale", {}, 0, 0, false, 0}};
    db().Record();
    manif->LlenarLista(list, "", "");
    const auto statements = db().Recorded();
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements[0], (Lines{"select *, m.tipo as tipoM, b.tipo as tipoB",
                                    "from navelos b, manifiestos m", "where b.idmanifiesto = m.id",
                                    "order by nombre, viaje, llegada"}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].caption, "CAP SAN ANTONIO");
    EXPECT_EQ(list[0].subItems, (std::vector<std::string>{"A'1", "", "", "01/04/2024", "20240002",
                                                           "CARGA", "42", ""}));
    EXPECT_EQ(list[0].imageIndex, 0);
    EXPECT_EQ(list[1].caption, "MSC ARIANE");
    EXPECT_EQ(list[1].subItems,
              (std::vector<std::string>{"V01", "MSC", "SAEC", "15/03/2024", "20240001", "DESCARGA",
                                        "41", "TERMINAL CUENCA DEL PLATA"}));
    EXPECT_EQ(list[1].imageIndex, 1);
    EXPECT_EQ(list[2].subItems[0], "V02");
    EXPECT_EQ(list[2].subItems[5], "CARGA");
    EXPECT_EQ(list[2].subItems[7], "");
    EXPECT_EQ(list[2].imageIndex, 1);

    db().Record();
    manif->LlenarLista(list, "MSC ARIANE", "V02");
    EXPECT_EQ(db().Recorded().at(0), (Lines{"select *, m.tipo as tipoM, b.tipo as tipoB",
                                            "from navelos b, manifiestos m",
                                            "where b.idmanifiesto = m.id",
                                            "and nombre = 'MSC ARIANE'", "and NroViaje = 'V02'",
                                            "order by nombre, viaje, llegada"}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].subItems[0], "V02");

    manif->LlenarLista(list, "", "A'1");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].caption, "CAP SAN ANTONIO");
    manif->LlenarLista(list, "NADIE", "");
    EXPECT_TRUE(list.empty());
}

DOMAIN_TEST_SUITE(ManifiestoTest);

}  // namespace
}  // namespace domaintest
