// The charges of a container from the tariff table: exact amounts, the day walk of per-TEU rows,
// VAT rounded half to even, the tariffs selected by manifest type and dangerous goods; the same
// figures to the cent on SQLite and on MariaDB.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineasDb.h"
#include "domain/CalculoCostos.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_imo.h"
#include "platform/DateTime.h"

namespace {

using domain::Monto;
using lineastest::LineasDb;
using lineastest::Motor;

Monto M(const char* text) {
    const auto m = domain::LeerMonto(text);
    if (!m) ADD_FAILURE() << "no amount: " << text;
    return m.value_or(Monto{});
}

// The expected values show the reading rules: spaces around the number are accepted, at most six
// decimals, and at most twelve integer digits. A comma, a second point, an exponent, a trailing
// letter or a lone sign is refused.
TEST(Monto, ReadsPointDecimalsExactlyAndRefusesTheRest) {
    EXPECT_EQ(M("10000"), Monto::Entero(10000));
    EXPECT_EQ(M(" 0.1 "), M("0.100000"));
    EXPECT_EQ(M("-2.5").unidades, -M("2.5").unidades);
    EXPECT_EQ(M(".5"), M("0.5"));
    // The largest amount read is one millionth below 10^12, while 1000000000000 itself is refused
    // below.
    EXPECT_EQ(M("999999999999.999999").unidades, Monto::Entero(1000000000000).unidades - M("0.000001").unidades);
    for (const char* bad : {"", " ", "1,5", "1.2.3", "abc", "12a", "1e3", "0.0000001",
                            "1000000000000", "+", "-", "."}) {
        EXPECT_FALSE(domain::LeerMonto(bad).has_value()) << bad;
    }
}

// Database text may carry float noise or an exponent, so it is rounded to six decimals instead of
// being refused like LeerMonto would refuse it.
TEST(Monto, TariffAmountsFromTheDatabaseKeepSixDecimals) {
    EXPECT_EQ(domain::LeerImporteTarifa("1.5000", 1), M("1.5"));
    EXPECT_EQ(domain::LeerImporteTarifa("12345.669922", 1), M("12345.669922"));
    EXPECT_EQ(domain::LeerImporteTarifa("0.10000000000000001", 1), M("0.1"));
    // 0.0000125 sits exactly halfway, and the even neighbour 12 millionths wins, while 0.0000135
    // goes up to the even 14.
    EXPECT_EQ(domain::LeerImporteTarifa("0.0000125", 1), M("0.000012"));   // half to even
    EXPECT_EQ(domain::LeerImporteTarifa("0.0000135", 1), M("0.000014"));
    // Anything past the half, as in 0.00001251, rounds up to 13 millionths even though 13 is odd.
    EXPECT_EQ(domain::LeerImporteTarifa("0.00001251", 1), M("0.000013"));
    // 1.9999995 is halfway and 1.999999 ends in an odd digit, so it rounds up and carries to
    // 2.000000.
    EXPECT_EQ(domain::LeerImporteTarifa("1.9999995", 1), M("2"));
    EXPECT_EQ(domain::LeerImporteTarifa("1e-05", 1), M("0.00001"));
    EXPECT_EQ(domain::LeerImporteTarifa("", 1), Monto{});
    // Text that is not a number throws std::runtime_error rather than giving a zero amount.
    EXPECT_THROW(domain::LeerImporteTarifa("diez", 7), std::runtime_error);
}

// RedondearCentavos returns whole cents half to even, symmetric for negatives. RedondearEntero
// rounds to whole units the same way: 30.5 gives 30 and 91.5 gives 92.
TEST(Monto, RoundsHalfToEvenAndWritesTwoDecimalsInTenPlaces) {
    EXPECT_EQ(domain::RedondearCentavos(M("0.125")), 12);
    EXPECT_EQ(domain::RedondearCentavos(M("0.135")), 14);
    EXPECT_EQ(domain::RedondearCentavos(M("0.125001")), 13);
    EXPECT_EQ(domain::RedondearCentavos(M("-0.125")), -12);
    EXPECT_EQ(domain::RedondearEntero(M("30.5")), Monto::Entero(30));
    EXPECT_EQ(domain::RedondearEntero(M("91.5")), Monto::Entero(92));
    EXPECT_EQ(domain::RedondearEntero(M("-2.5")), Monto::Entero(-2));
    // TextoCentavos right-aligns to ten characters, and a wider value is written in full, as the
    // thirteen characters below show.
    EXPECT_EQ(domain::TextoCentavos(30000), "    300.00");
    EXPECT_EQ(domain::TextoCentavos(5), "      0.05");
    EXPECT_EQ(domain::TextoCentavos(-1234), "    -12.34");
    EXPECT_EQ(domain::TextoCentavos(123456789012), "1234567890.12");
}

// By these cases, a size code starting with 2 counts one TEU, one starting with 4 counts two, and
// 'L5G1' counts none. An IMO class other than "0" marks the container as dangerous.
TEST(Monto, ContainerFacts) {
    EXPECT_EQ(domain::TeusDeTamano("22G1"), 1);
    EXPECT_EQ(domain::TeusDeTamano("45R1"), 2);
    EXPECT_EQ(domain::TeusDeTamano("L5G1"), 0);
    EXPECT_EQ(domain::TeusDeTamano(""), 0);
    EXPECT_EQ(domain::PeligrosoDeImo(""), 0);
    EXPECT_EQ(domain::PeligrosoDeImo("0"), 0);
    EXPECT_EQ(domain::PeligrosoDeImo("3"), 1);
    // The hour is a fraction of a day added to the date serial, so 0.9 is 21:36 and 0.1 is 02:24.
    const auto dia = [](int d, double hora) { return platform::TDateTime(platform::EncodeDate(2024, 3, d).value + hora); };
    // DiasEntre counts calendar days and ignores the time of day, so this pair gives 10 although
    // only about 9.2 days pass.
    EXPECT_EQ(domain::DiasEntre(dia(1, 0.9), dia(11, 0.1)), 10);
    EXPECT_EQ(domain::DiasEntre(dia(11, 0.1), dia(1, 0.9)), -10);
}

// One case of the charge table: the tariff rows, the container, what is typed, what is shown.
struct Caso {
    const char* nombre;
    // Each string is pasted verbatim into an SQL values list, so text columns need their own
    // quotes. Rows sharing an id come out as a single concept.
    std::vector<std::string> tarifas;  // values of: id, orden, tipo_manif, imo, dias, importe,
                                       // nombre, calc_teus, iva, diasIncluir, sobredimension
    std::string tamano = "42G1";
    std::string imo = "0";
    int sobredimension = 0;
    int tipo = 0;
    int diaRetiro = 11;  // of March 2024; the call arrives on 1 March
    std::string cif = "0";
    std::vector<std::string> lista;  // "concept|amount", then "Total|amount"
    bool sinEscala = false;          // the manifest has no vessel call
};

// gtest prints a parameter with this, so a failing case is reported by its name instead of raw
// bytes.
void PrintTo(const Caso& caso, std::ostream* out) { *out << caso.nombre; }

// Worked cases: 10 days on a 42G1 (2 TEU) with rows of 5 days at 10 and 30 days at 20 gives (5·10
// + 5·20)·2 = 300. VAT adds 22% and rounds to whole units half to even: 75 gives 91.5, which
// becomes 92, and 25 gives 30.5, which becomes 30. 0.15% of 1234567.89 is 1851.851835, shown as
// 1851.85.
std::vector<Caso> Casos() {
    // The rows named 'Sobredimension' share id 1 with 'Base', so 70 is added only when the
    // container is oversize (50 or 120). IMO class 3 selects imo 1 and 9 rows, and an empty IMO
    // selects 0 and 9. With no vessel call, three days from today at 1 per day on one TEU gives
    // 3.00.
    return {
        {"dos filas por TEU", {"1,1,0,9,5,10,'Almacenaje',1,0,0,0", "1,2,0,9,30,20,'Almacenaje',1,0,0,0"},
         "42G1", "0", 0, 0, 11, "0", {"Almacenaje|    300.00", "Total|    300.00"}},
        {"dias igual a los restantes",
         {"1,1,0,9,10,2,'Almacenaje',1,0,1,0", "1,2,0,9,30,100,'Almacenaje',1,0,1,0"},
         "42G1", "0", 0, 0, 11, "0", {"Almacenaje|     44.00", "Total|     44.00"}},
        {"retiro antes del arribo",
         {"1,1,0,9,5,10,'Almacenaje',1,0,0,0", "2,1,0,9,0,1.5,'Tasa CIF',2,0,0,0",
          "3,1,0,9,0,100,'Manipuleo',3,0,0,0"},
         "42G1", "0", 0, 0, -4, "10000",  // 25 February, 5 days before the arrival
         {"Almacenaje|      0.00", "Tasa CIF|    150.00", "Manipuleo|    100.00", "Total|    250.00"}},
        {"fijo con IVA", {"1,1,0,9,0,100,'Manipuleo',3,1,0,0"},
         "42G1", "0", 0, 0, 11, "0", {"Manipuleo|    122.00", "Total|    122.00"}},
        {"IVA con medio va al par",
         {"1,1,0,9,0,75,'A',3,1,0,0", "2,1,0,9,0,25,'B',3,1,0,0", "3,1,0,9,0,10.50,'C',3,1,0,0"},
         "42G1", "0", 0, 0, 11, "0", {"A|     92.00", "B|     30.00", "C|     13.00", "Total|    135.00"}},
        {"porcentaje del CIF", {"1,1,0,9,0,1.5,'Tasa CIF',2,0,0,0"},
         "42G1", "0", 0, 0, 11, "10000", {"Tasa CIF|    150.00", "Total|    150.00"}},
        {"porcentaje exacto de un CIF con centavos", {"1,1,0,9,0,0.15,'Tasa CIF',2,0,0,0"},
         "42G1", "0", 0, 0, 11, "1234567.89", {"Tasa CIF|   1851.85", "Total|   1851.85"}},
        // 15.00495 and 5.00165: the total rounds their exact sum 20.0066, not the cents shown.
        {"el total suma las tarifas sin redondear",
         {"1,1,0,9,0,1.5,'Tasa 1',2,0,0,0", "2,1,0,9,0,0.5,'Tasa 2',2,0,0,0"},
         "42G1", "0", 0, 0, 11, "1000.33", {"Tasa 1|     15.00", "Tasa 2|      5.00", "Total|     20.01"}},
        // 0.006 twice: 0.01 each, and the total of 0.012 is 0.01.
        {"el total redondea una vez",
         {"1,1,0,9,0,0.3,'Tasa 1',2,0,0,0", "2,1,0,9,0,0.3,'Tasa 2',2,0,0,0"},
         "42G1", "0", 0, 0, 11, "2", {"Tasa 1|      0.01", "Tasa 2|      0.01", "Total|      0.01"}},
        {"contenedor de 45 pies", {"1,1,0,9,5,10,'Almacenaje',1,0,0,0", "2,1,0,9,0,40,'Manipuleo',3,0,0,0"},
         "L5G1", "0", 0, 0, 11, "0", {"Almacenaje|      0.00", "Manipuleo|     40.00", "Total|     40.00"}},
        {"IMO 3 elige las tarifas imo 1 y 9",
         {"1,1,0,0,0,10,'Seco',3,0,0,0", "2,1,0,1,0,20,'Peligroso',3,0,0,0", "3,1,0,9,0,30,'Todos',3,0,0,0"},
         "42G1", "3", 0, 0, 11, "0", {"Peligroso|     20.00", "Todos|     30.00", "Total|     50.00"}},
        {"IMO vacio elige las tarifas imo 0 y 9",
         {"1,1,0,0,0,10,'Seco',3,0,0,0", "2,1,0,1,0,20,'Peligroso',3,0,0,0", "3,1,0,9,0,30,'Todos',3,0,0,0"},
         "42G1", "", 0, 0, 11, "0", {"Seco|     10.00", "Todos|     30.00", "Total|     40.00"}},
        {"fila de sobredimension sin sobredimension",
         {"1,1,0,9,0,50,'Base',3,0,0,0", "1,2,0,9,0,70,'Sobredimension',3,0,0,1"},
         "42G1", "0", 0, 0, 11, "0", {"Sobredimension|     50.00", "Total|     50.00"}},
        {"fila de sobredimension con sobredimension",
         {"1,1,0,9,0,50,'Base',3,0,0,0", "1,2,0,9,0,70,'Sobredimension',3,0,0,1"},
         "42G1", "0", 1, 0, 11, "0", {"Sobredimension|    120.00", "Total|    120.00"}},
        {"carga elige las tarifas de carga",
         {"1,1,0,9,0,10,'Descarga',3,0,0,0", "2,1,1,9,0,20,'Carga',3,0,0,0"},
         "42G1", "0", 0, 1, 11, "0", {"Carga|     20.00", "Total|     20.00"}},
        {"sin escala cuenta desde hoy", {"1,1,0,9,30,1,'Almacenaje',1,0,0,0"},
         "22G1", "0", 0, 0, 3, "0", {"Almacenaje|      3.00", "Total|      3.00"}, true},
    };
}

// Each case runs once per database engine, and every run gets its own fresh database.
class CalculoCostosTest : public ::testing::TestWithParam<std::tuple<Motor, Caso>> {
protected:
    // MariaDB runs are skipped when its server is not reachable. Imo is built before
    // ContenedorDescarga because the latter keeps a reference to it. The members are declared in
    // the same order, so lineas is destroyed before imos.
    void SetUp() override {
        if (std::get<0>(GetParam()) == Motor::MariaDB && !testsupport::MariaDbAvailable())
            GTEST_SKIP() << "MariaDB test server not running";
        db = std::make_unique<LineasDb>(std::get<0>(GetParam()));
        imos = std::make_unique<domain::Imo>(db->Nombre());
        lineas = std::make_unique<domain::ContenedorDescarga>(db->Nombre(), *imos);
        barco = std::make_unique<domain::Barco>(db->Nombre());
    }

    // A container line of a manifest, and (unless none) the vessel call of that manifest,
    // arriving on 1 March 2024 at 18:00.
    void Preparar(int manifiesto, const Caso& caso) {
        // Without a vessel call the charge counts days from today, as the retiro computed in
        // ChargeTable shows.
        if (!caso.sinEscala) {
            // Limpiar clears what the shared object held before it is filled for this manifest.
            barco->Limpiar();
            barco->IDManifiesto = manifiesto;
            barco->Viaje = "V01";
            // 0.75 of a day puts the arrival at 18:00 on 1 March.
            barco->FchLlegadaEstimada = platform::TDateTime(platform::EncodeDate(2024, 3, 1).value + 0.75);
            barco->Grabar();
        }
        lineas->Limpiar();
        lineas->manifiesto = manifiesto;
        lineas->numero = "MSCU-123456-7";
        lineas->tamano = caso.tamano;
        lineas->imo = caso.imo;
        lineas->sobredimension = caso.sobredimension;
        lineas->Grabar();
    }

    // Builds the same "concept|amount" strings as Caso::lista, so one comparison reports every
    // differing line.
    static std::vector<std::string> Lista(const domain::ResultadoCosto& r) {
        std::vector<std::string> lista;
        for (const auto& c : r.conceptos) lista.push_back(c.nombre + "|" + domain::TextoCentavos(c.centavos));
        lista.push_back("Total|" + domain::TextoCentavos(r.total));
        return lista;
    }

    std::unique_ptr<LineasDb> db;
    std::unique_ptr<domain::Imo> imos;
    std::unique_ptr<domain::ContenedorDescarga> lineas;
    std::unique_ptr<domain::Barco> barco;
};

TEST_P(CalculoCostosTest, ChargeTable) {
    const Caso& caso = std::get<1>(GetParam());
    // The tariff rows must be in the table before the charge is computed, because CalcularCostos
    // selects from them.
    for (const auto& valores : caso.tarifas) {
        db->Ejecutar("insert into tarifas (id, orden, tipo_manif, imo, dias, importe, nombre, "
                     "calc_teus, iva, diasIncluir, sobredimension) values (" + valores + ")");
    }
    // Manifest 7 and the container number must match the arguments of CalcularCostos below, or
    // nothing is found.
    Preparar(7, caso);
    // With a call, the pickup falls on March diaRetiro at 06:00. For 11 that is 11 March, ten
    // calendar days after the 18:00 arrival. For -4 it is 25 February.
    const platform::TDateTime retiro =
        caso.sinEscala ? platform::TDateTime(platform::Date().value + caso.diaRetiro)
                       : platform::TDateTime(platform::EncodeDate(2024, 3, 1).value + caso.diaRetiro - 1 + 0.25);
    // The CIF text is read with M, so a bad literal in a case fails the test instead of throwing.
    const auto resultado = domain::CalcularCostos(*barco, *lineas, 7, caso.tipo, "MSCU-123456-7",
                                                  retiro, M(caso.cif.c_str()));
    EXPECT_EQ(Lista(resultado), caso.lista);
}

// The SQLite and MariaDB suites use the same case list, which is how both engines are held to the
// same cents.
INSTANTIATE_TEST_SUITE_P(SQLite, CalculoCostosTest,
                         ::testing::Combine(::testing::Values(Motor::SQLite), ::testing::ValuesIn(Casos())));
INSTANTIATE_TEST_SUITE_P(MariaDB, CalculoCostosTest,
                         ::testing::Combine(::testing::Values(Motor::MariaDB), ::testing::ValuesIn(Casos())));

// The tariffs of the embedded default hold every kind of row, and a container charged by them
// comes to the same cents on both databases.
class TarifasSembradasTest : public ::testing::TestWithParam<Motor> {};

// The seeded table is checked for each kind of row before one container is charged with it.
TEST_P(TarifasSembradasTest, EveryKindOfRowAndOneContainerCharged) {
    if (GetParam() == Motor::MariaDB && !testsupport::MariaDbAvailable())
        GTEST_SKIP() << "MariaDB test server not running";
    LineasDb db(GetParam());
    db.EjecutarArchivo("tarifas-seed.sql");
    for (const char* kind : {"calc_teus = 1 and dias > 0 and importe > 0",
                             "calc_teus = 1 and importe = 0", "calc_teus = 1 and diasIncluir > 0",
                             "calc_teus = 2", "calc_teus = 3 and iva = 1", "imo = 1", "imo = 0",
                             "sobredimension = 1", "tipo_manif = 0", "tipo_manif = 1"}) {
        // Each kind is appended as the where clause, so a missing kind is reported by its
        // condition text.
        EXPECT_GT(db.Entero(std::string("select count(*) from tarifas where ") + kind), 0) << kind;
    }

    domain::Imo imos(db.Nombre());
    domain::ContenedorDescarga lineas(db.Nombre(), imos);
    // Manifest 3 has no vessel call. CalcularTarifas takes days, TEUs and CIF from DatosCosto
    // rather than from dates.
    lineas.manifiesto = 3;
    lineas.numero = "TGHU-000001-0";
    lineas.tamano = "45R1";
    lineas.imo = "3";
    lineas.Grabar();
    domain::DatosCosto datos;
    datos.dias = 20;
    datos.teus = 2;
    datos.cif = M("50000");
    // This call skips the vessel and date lookup that CalcularCostos performs and charges the
    // tariffs directly with the given data.
    const auto r = domain::CalcularTarifas(lineas, 0, 1, datos);
    std::vector<std::string> lista;
    for (const auto& c : r.conceptos) lista.push_back(c.nombre + "|" + domain::TextoCentavos(c.centavos));
    // Storage: 5 free days, 10 at 4.50, 5 at 9.00, by 2 TEU; 0.15 % of 50000; 85 and 120 with
    // VAT (103.70 and 146.40, whole); the oversize row does not apply.
    EXPECT_EQ(lista, (std::vector<std::string>{
                         "Almacenaje importacion|    180.00", "Tasa sobre valor CIF|     75.00",
                         "Manipuleo descarga|    104.00", "Recargo mercaderia peligrosa|    146.00",
                         "Recargo sobredimension|      0.00"}));
    // The total is 180 + 75 + 104 + 146 + 0 = 505, matching the concepts listed above.
    EXPECT_EQ(domain::TextoCentavos(r.total), "    505.00");
}

// Like the charge table, the seeded check runs once per engine with an identical expected list.
INSTANTIATE_TEST_SUITE_P(SQLite, TarifasSembradasTest, ::testing::Values(Motor::SQLite));
INSTANTIATE_TEST_SUITE_P(MariaDB, TarifasSembradasTest, ::testing::Values(Motor::MariaDB));

}  // namespace
