// Manifests that other software stored on SQLite under ids past the program's key range. The
// program keeps a manifest id in 32-bit integers: 4294967337 read as an int is 41, and
// 2147483649 reads -2147483647. Every dialog that finds a manifest by vessel name, voyage and
// type refuses such a manifest with the table, column and value, and acts on no other manifest.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Dialogs.h"
#include "app/FormCambioPrecintos.h"
#include "app/ListaDescargaGrabar.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/ClaveNueva.h"
#include "platform/qt/QtMessageBoxes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using apptest::Child;
using apptest::Click;
using apptest::Items;
using apptest::Pick;
using apptest::Type;

// The refusal of a manifest id outside 1 to 2147483647.
std::string Rechazo(const std::string& id) {
    return "'" + id + "' no es una clave válida (tabla manifiestos, campo id): el programa admite claves de 1 a "
                      "2147483647 y no trabaja con esa fila.";
}

// The key of the call that Fill enters: "1  " type, CIEP serial and port-authority voyage (8),
// area, year, "0101". The big manifest holds it.
const std::string kClave = "1  0012345  100220100101";

class ManifiestoFueraDeRangoTest : public ::testing::Test {
protected:
    ManifiestoFueraDeRangoTest() {
        std::ifstream bookings(NAVELOS_SOURCE_DIR "/db/sqlite/booking-schema.sql");
        std::stringstream schema;
        schema << bookings.rdbuf();
        db.Exec(schema.str());
        db.Exec(
            "insert into NOMBRESNAVELOS values (1, 'MSC ALFA');"
            "insert into NOMBRESNAVELOS values (2, 'GRANDE');"
            "insert into armadores values (1, 'MSC');"
            "insert into servicios values (1, 'SAEC');"
            // Manifest 41, its call and its container.
            "insert into manifiestos (id, clave, nombre, nroviaje, tipo, estado) "
            "values (41, 'CLAVE41', 'MSC ALFA', 'V41', 0, '0');"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, idServicio, Viaje, IDManifiesto, Tipo, NumCiep, "
            "ViajeANP) values (1, 1, 1, 1, 'V41', 41, 0, '20240041', '41');"
            "insert into cntdescarga (id, manifiesto, numero, indicador, tamano, pol, pod) "
            "values (1, 41, 'CUAU-000041-1', 1, '22G1', 'UY MVD', 'BR SSZ');"
            // Manifest 42, a load manifest with a call and a booking.
            "insert into manifiestos (id, clave, nombre, nroviaje, tipo) values (42, 'CLAVE42', 'MSC ALFA', 'V42', 1);"
            "insert into navelos (idBarco, IDNombreBarco, idArmador, idServicio, Viaje, IDManifiesto, Tipo) "
            "values (2, 1, 1, 1, 'V42', 42, 1);"
            "insert into booking (ID, Buque, booking, Shipper, Commodity) values (1, 2, 'MVD42', 'Shipper', 'Carne');"
            // Other software's manifests past the range (4294967337 and 4294967338 would be read
            // as 41 and 42, 2147483649 as -2147483647) and their calls, as it stored them.
            "insert into manifiestos (id, clave, nombre, nroviaje, tipo) "
            "values (4294967337, '" + kClave + "', 'GRANDE', 'G1', 0);"
            "insert into manifiestos (id, clave, nombre, nroviaje, tipo) "
            "values (4294967338, 'CLAVEG1C', 'GRANDE', 'G1', 1);"
            "insert into manifiestos (id, clave, nombre, nroviaje, tipo) "
            "values (2147483649, 'CLAVEG2', 'GRANDE', 'G2', 0);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (3, 2, 'G1', 4294967337, 0);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (4, 2, 'G1', 4294967338, 1);"
            "insert into navelos (idBarco, IDNombreBarco, Viaje, IDManifiesto, Tipo) values (5, 2, 'G2', 2147483649, 0);");
    }

    // Everything a refused operation must leave as it was.
    std::vector<std::string> Stored() const {
        std::vector<std::string> rows;
        for (const char* sql :
             {"select 'm'||id||'|'||ifnull(clave,'')||'|'||ifnull(nombre,'')||'|'||ifnull(nroviaje,'')||'|'||"
              "ifnull(tipo,'')||'|'||ifnull(estado,'')||'|'||ifnull(partida,'')||'|'||ifnull(destino,'')||'|'||"
              "ifnull(frontera,'') from manifiestos order by id",
              "select 'b'||idBarco||'|'||IDNombreBarco||'|'||Viaje||'|'||IDManifiesto||'|'||Tipo||'|'||"
              "ifnull(NumCiep,'')||'|'||ifnull(FchLlegadaEstimada,'') from navelos order by idBarco",
              "select 'c'||id||'|'||manifiesto||'|'||numero||'|'||indicador||'|'||ifnull(precinto01,'') "
              "from cntdescarga order by id",
              "select 'k'||ID||'|'||Buque||'|'||booking from booking order by ID"}) {
            for (std::string& row : db.Column(sql)) rows.push_back(std::move(row));
        }
        return rows;
    }

    // The call entered in "Navelos" > "Nuevo".
    static void Fill(QWidget* d, const std::string& nombre, const std::string& viaje) {
        apptest::EscalaNueva escala;
        escala.nombre = nombre;
        escala.viaje = viaje;
        apptest::LlenarEscala(d, escala);
    }

    void Nuevo(const std::string& nombre, const std::string& viaje) {
        auto driver = apptest::DriveModal({[&](QWidget* d) {
            Fill(d, nombre, viaje);
            Click(d, "BitBtn1");
        }});
        // Through the menu item, whose guard shows what the flow throws.
        window.MenuItem("Nuevo1")->trigger();
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;
};

std::vector<std::string> Captions(QWidget* d, const char* list) {
    std::vector<std::string> captions;
    if (auto* l = Child<QTreeWidget>(d, list)) {
        for (int r = 0; r < l->topLevelItemCount(); ++r) captions.push_back(l->topLevelItem(r)->text(0).toStdString());
    }
    return captions;
}

// "Trabajar con Listas" of GRANDE / G1: "Buscar" is refused, and neither list shows manifest
// 41's container; "Aceptar" has no list to store, and the save itself, asked for that manifest,
// is refused before it deletes anything.
TEST_F(ManifiestoFueraDeRangoTest, TheListEditorOfTheBigManifestNeitherShowsNorDeletesManifest41sContainer) {
    const auto before = Stored();
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->objectName().toStdString(), "frmListaDescarga");
        Pick(d, "cboNombreBarco", "GRANDE");
        Pick(d, "cboViaje", "G1");
        Pick(d, "tipo", "DESCARGA");
        Click(d, "SpeedButton1");
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Rechazo("4294967337")});
        EXPECT_TRUE(Captions(d, "lvContenedores").empty());
        EXPECT_TRUE(Captions(d, "lvVacios").empty());
        Click(d, "BitBtn1");
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Rechazo("4294967337"), "No se ha cargado barco"}));
        Click(d, "BitBtn2");
    }});
    window.ListadeDescarga1Click();
    EXPECT_EQ(Stored(), before);

    // The save of empty lists for that manifest would delete manifest 41's lines.
    app::ObjetosLista objetos{*app::oManif, *app::oBarco, *app::oContenedorDescarga, *app::oMaestroCNT};
    platform::ListItems llenos;
    platform::ListItems vacios;
    try {
        (void)app::GrabarListaDescarga(objetos, app::SeleccionManifiesto{"GRANDE", "G1", 0}, llenos, vacios);
        ADD_FAILURE() << "the lists of another manifest were saved";
    } catch (const domain::ClaveFueraDeRango& refused) {
        EXPECT_EQ(std::string(refused.what()), Rechazo("4294967337"));
    }
    EXPECT_EQ(Stored(), before);
}

// "Navelos" > "Nuevo" of a call GRANDE / G1 is refused and stores nothing: no call on manifest
// 41. A call of another name whose manifest key the big manifest holds is refused too: manifest
// 41's key, name and voyage stay.
TEST_F(ManifiestoFueraDeRangoTest, NuevoOfACallOfTheBigManifestIsRefusedAndStoresNothing) {
    const auto before = Stored();
    Nuevo("GRANDE", "G1");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Rechazo("4294967337")});
    EXPECT_EQ(Stored(), before);

    Nuevo("MSC ALFA", "V99");  // no manifest of its own: looked for by its key
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Rechazo("4294967337"), Rechazo("4294967337")}));
    EXPECT_EQ(Stored(), before);
}

// An id between 2147483648 and 4294967295 would read negative: the list editor said "No se
// pudo cargar manifiesto" for a manifest that exists, and "Nuevo" stored a call on manifest
// -2147483647. Both are refused with the id.
TEST_F(ManifiestoFueraDeRangoTest, AnIdThatWouldReadNegativeIsRefusedWithItsValue) {
    const auto before = Stored();
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        Pick(d, "cboNombreBarco", "GRANDE");
        Pick(d, "cboViaje", "G2");
        Pick(d, "tipo", "DESCARGA");
        Click(d, "SpeedButton1");
        Click(d, "BitBtn2");
    }});
    window.ListadeDescarga1Click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Rechazo("2147483649")});

    Nuevo("GRANDE", "G2");
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Rechazo("2147483649"), Rechazo("2147483649")}));
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(db.Value("select count(*) from navelos where IDManifiesto < 1"), "0");
}

// Every dialog that finds the manifest the operator picked by vessel name, voyage and type.
struct Dialogo {
    const char* nombre;
    void (app::TForm1::*abrir)();
    // Picks GRANDE / G1 (and the type) and asks for the manifest; then checks that nothing of
    // another manifest shows.
    std::function<void(QWidget*)> elegir;
    std::function<void(QWidget*)> comprobar;
};

void PrintTo(const Dialogo& dialogo, std::ostream* os) { *os << dialogo.nombre; }

void ElegirGrande(QWidget* d) {
    Pick(d, "cboNombreBarco", "GRANDE");
    Pick(d, "cboViaje", "G1");
    Pick(d, "tipo", "DESCARGA");
}

std::vector<Dialogo> Dialogos() {
    return {
        {"TrabajarConListas", &app::TForm1::ListadeDescarga1Click,
         [](QWidget* d) {
             ElegirGrande(d);
             Click(d, "SpeedButton1");
         },
         [](QWidget* d) { EXPECT_TRUE(Captions(d, "lvContenedores").empty()); }},
        {"NavelosModificar", &app::TForm1::Modificar4Click,
         [](QWidget* d) {
             ElegirGrande(d);
             Click(d, "BitBtn1");  // the picker stays open
         },
         [](QWidget* d) { EXPECT_EQ(d->objectName().toStdString(), "frmSelectBarco"); }},
        {"Booking", &app::TForm1::Administrar1Click,
         [](QWidget* d) {
             Pick(d, "cboNombreBarco", "GRANDE");
             Pick(d, "cboViaje", "G1");  // the load manifest, 4294967338 (read as an int: 42)
         },
         [](QWidget* d) { EXPECT_TRUE(Items(d, "cboBooking").empty()); }},
        {"IngresoDeConvalidada", &app::TForm1::CambiosPrecintos1Click,
         [](QWidget* d) {
             QApplication::setActiveWindow(d);
             const auto elegir = [d](const std::string& nombre, const std::string& viaje) {
                 Pick(d, "cboNombreBarco", nombre);
                 Pick(d, "cboViaje", viaje);
                 Child<QComboBox>(d, "tipo")->setFocus(Qt::TabFocusReason);
                 Pick(d, "tipo", "DESCARGA");
                 Child<QLineEdit>(d, "mskNumContenedor")->setFocus(Qt::TabFocusReason);
                 QApplication::processEvents();
             };
             elegir("MSC ALFA", "V41");  // manifest 41 chosen first
             ASSERT_TRUE(Child<QPushButton>(d, "btnAgregar")->isEnabled());
             elegir("GRANDE", "G1");
         },
         [](QWidget* d) {
             // Nothing is entered into manifest 41 while GRANDE / G1 is picked.
             EXPECT_FALSE(Child<QPushButton>(d, "btnAgregar")->isEnabled());
             EXPECT_EQ(static_cast<app::TfrmCambioPrecintos*>(d)->ManifiestoSeleccionado, 0);
         }},
        {"ListaConvalidada", &app::TForm1::ListaConvalidada1Click,
         [](QWidget* d) {
             ElegirGrande(d);
             Click(d, "SpeedButton1");
         },
         [](QWidget* d) { EXPECT_TRUE(Captions(d, "lvContenedores").empty()); }},
        {"CalculoDeCostos", &app::TForm1::CalculodeCostos1Click,
         ElegirGrande,  // choosing the type lists the manifest's containers
         [](QWidget* d) { EXPECT_TRUE(Items(d, "contenedores").empty()); }},
        {"EnviarAnp", &app::TForm1::EnviarANP1Click,
         [](QWidget* d) {
             ElegirGrande(d);
             Click(d, "SpeedButton1");
         },
         [](QWidget* d) {
             EXPECT_TRUE(Captions(d, "lista").empty());
             EXPECT_FALSE(Child<QPushButton>(d, "enviar")->isEnabled());
         }},
        {"EnviarDna", &app::TForm1::EnviarDNA1Click,
         [](QWidget* d) {
             ElegirGrande(d);
             Click(d, "SpeedButton1");
         },
         [](QWidget* d) {
             EXPECT_TRUE(Captions(d, "lista").empty());
             EXPECT_FALSE(Child<QPushButton>(d, "enviar")->isEnabled());
         }},
    };
}

class CadaDialogoTest : public ManifiestoFueraDeRangoTest, public ::testing::WithParamInterface<Dialogo> {};

TEST_P(CadaDialogoTest, RefusesTheManifestInsteadOfActingOnAnother) {
    const Dialogo& dialogo = GetParam();
    const auto before = Stored();
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        dialogo.elegir(d);
        const std::string id = dialogo.abrir == &app::TForm1::Administrar1Click ? "4294967338" : "4294967337";
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Rechazo(id)});
        dialogo.comprobar(d);
        d->close();
    }});
    (window.*dialogo.abrir)();
    EXPECT_EQ(Stored(), before);
}

INSTANTIATE_TEST_SUITE_P(Dialogos, CadaDialogoTest, ::testing::ValuesIn(Dialogos()),
                         [](const ::testing::TestParamInfo<Dialogo>& caso) { return std::string(caso.param.nombre); });

// The refusal as the operator sees it: the program's own message box, on the laptop's screen
// when the tests have it, wraps the text and stays on the screen. With NAVELOS_SCREENSHOT_DIR
// set, the box is saved there as a picture.
TEST_F(ManifiestoFueraDeRangoTest, TheRefusalFitsItsBox) {
    const auto previous = platform::SetMessageBoxes(std::make_shared<platform::QtMessageBoxes>());
    QWidget* editor = nullptr;
    auto driver = apptest::DriveModal({
        [&](QWidget* d) {
            editor = d;
            QApplication::setActiveWindow(d);
            Pick(d, "cboNombreBarco", "GRANDE");
            Pick(d, "cboViaje", "G1");
            Pick(d, "tipo", "DESCARGA");
            // The box opens over the editor once this step has returned.
            QTimer::singleShot(0, d, [d] { Click(d, "SpeedButton1"); });
        },
        [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text().toStdString(), Rechazo("4294967337"));
            const QRect room = (box->screen() != nullptr ? box->screen() : QApplication::primaryScreen())->availableGeometry();
            EXPECT_LE(box->frameGeometry().width(), room.width());
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() != message->text()) continue;
                EXPECT_TRUE(label->wordWrap());
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            }
            if (const char* dir = std::getenv("NAVELOS_SCREENSHOT_DIR")) {
                box->grab().save(QString::fromUtf8(dir) + "/rechazoManifiesto.png");
            }
            // Enter answers the box; the editor stays open.
            QTest::keyClick(box, Qt::Key_Return);
        },
        [&](QWidget* d) {
            EXPECT_EQ(d, editor);
            QTest::keyClick(d, Qt::Key_Escape);
        },
    });
    window.ListadeDescarga1Click();
    platform::SetMessageBoxes(previous);
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
