// "Booking" > "Administrar": the voyage, booking and line flows, the picker of free containers,
// the two container lists with their popups, and what "Aceptar" and "Cancelar" leave stored.
#include "AppTestSupport.h"
#include "BookingFixture.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "Puesto.h"
#include "app/Dialogs.h"
#include "app/FormBooking.h"
#include "app/ListaDescargaGrabar.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "app/Unit1.h"
#include "app/objetos.h"
#include "domain/b_booking.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

using apptest::Click;
using apptest::Items;
using apptest::Pick;
using apptest::Text;

QTreeWidget* List(QWidget* dialog, const char* name) {
    return apptest::Child<QTreeWidget>(dialog, name);
}

// The dialog shown and active, so that the lists get the focus as the operator's Tab gives it.
void Mostrar(app::TfrmBooking& d) {
    d.show();
    d.activateWindow();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
}

class FormBookingTest : public ::testing::Test {
protected:
    FormBookingTest() { apptest::CrearBookings(db); }

    std::string Asignacion(int id) const { return apptest::Asignacion(db, id); }

    static std::vector<std::string> Captions(QTreeWidget* list) {
        std::vector<std::string> captions;
        for (const auto& item : app::ListItemsOf(list)) captions.push_back(item.caption);
        return captions;
    }

    // Name, voyage V01, the first booking loaded, its first line clicked.
    static void CargarPrimeraLinea(app::TfrmBooking& d) {
        Pick(&d, "cboNombreBarco", "MSC ALFA");
        Pick(&d, "cboViaje", "V01");
        Pick(&d, "cboBooking", "MVD1");
        Click(&d, "Button1");
        List(&d, "lvLineas")->setCurrentItem(List(&d, "lvLineas")->topLevelItem(0));
        d.lvLineasClick();
    }

    // "Agregar" in a list's popup, answered in the picker by `answer`; the picker's items.
    static std::vector<std::string> Agregar(QMenu* menu, const char* action,
                                            const std::function<void(QWidget*)>& answer) {
        std::vector<std::string> offered;
        auto driver = apptest::DriveModal({[&](QWidget* picker) {
            EXPECT_EQ(picker->windowTitle().toStdString(), "Seleccionar");
            offered = Items(picker, "cboGenerico");
            answer(picker);
        }});
        menu->findChild<QAction*>(action)->trigger();
        return offered;
    }

    static std::function<void(QWidget*)> Choose(const std::string& numero) {
        return [numero](QWidget* picker) {
            Pick(picker, "cboGenerico", numero);
            Click(picker, "BitBtn1");
        };
    }

    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
};

TEST_F(FormBookingTest, MenuOpensTheDialogAndItsFlowsShowTheBooking) {
    app::TForm1 window;
    auto driver = apptest::DriveModal({[&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Booking");
        auto& dialog = *qobject_cast<app::TfrmBooking*>(d);
        CargarPrimeraLinea(dialog);
        EXPECT_EQ(Items(d, "cboBooking"), (std::vector<std::string>{"MVD1", "MVD2"}));
        EXPECT_EQ(Text(d, "edtBooking"), "MVD1");
        EXPECT_EQ(Text(d, "edtShipper"), "Frigorifico del Este");
        EXPECT_EQ(Text(d, "edtCommodity"), "Carne");
        const auto lineas = app::ListItemsOf(List(&dialog, "lvLineas"));
        ASSERT_EQ(lineas.size(), 2u);
        EXPECT_EQ(lineas[1].caption, "3808.91");
        EXPECT_EQ(lineas[1].subItems, (std::vector<std::string>{"33.2", "SI", "NL RTM", "", "2", "0", "22G1"}));
        // The container of a size code of neither length stays with its line, in neither list.
        EXPECT_EQ(Captions(List(&dialog, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
        EXPECT_TRUE(Captions(List(&dialog, "lvVeinte")).empty());
        EXPECT_EQ(app::oBooking->Count(), 2);
        Click(d, "BitBtn2");
    }});
    window.MenuItem("Administrar1")->trigger();
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(FormBookingTest, VoyageWithoutLoadingCallLeavesTheBookingsAsTheyWere) {
    app::TfrmBooking d;
    Pick(&d, "cboNombreBarco", "MSC ALFA");
    Pick(&d, "cboViaje", "V01");
    const std::vector<std::string> bookings = {"MVD1", "MVD2"};
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
    Pick(&d, "cboViaje", "V02");  // a loading manifest without a call
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
    Pick(&d, "cboViaje", "V03");  // no loading manifest
    EXPECT_EQ(Items(&d, "cboBooking"), bookings);
}

TEST_F(FormBookingTest, PickerOffersFreeEmptyContainersOfTheLengthAndCancelChangesNothing) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    const auto offered = Agregar(d.Pop40(), "Agregar1", [](QWidget* p) { Click(p, "BitBtn2"); });
    EXPECT_EQ(offered, (std::vector<std::string>{"AAAU-000011-1", "CCCU-000013-3"}));
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
    // OK with nothing chosen adds nothing either.
    Agregar(d.Pop20(), "Agregar2", [](QWidget* p) { Click(p, "BitBtn1"); });
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());
    EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
}

// A container added in this opening and not yet saved is offered no more, on its line or any
// other: it can be added once, and the dialog shows it on the line that stores it. Removed
// again, it is offered again.
TEST_F(FormBookingTest, AContainerAddedInThisOpeningIsOfferedNoMore) {
    app::TfrmBooking d;
    Mostrar(d);
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    EXPECT_EQ(Agregar(d.Pop40(), "Agregar1", [](QWidget* p) { Click(p, "BitBtn2"); }),
              std::vector<std::string>{"CCCU-000013-3"});
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::keyClick(lineas, Qt::Key_Down);
    ASSERT_EQ(d.LineaActual(), 1);
    EXPECT_EQ(Agregar(d.Pop40(), "Agregar1", [](QWidget* p) { Click(p, "BitBtn2"); }),
              std::vector<std::string>{"CCCU-000013-3"});  // nor on the other line
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));
    EXPECT_TRUE(Agregar(d.Pop20(), "Agregar2", [](QWidget* p) { Click(p, "BitBtn1"); }).empty());
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    // Removed from the first line: offered again, and stored where it was added last.
    QTest::keyClick(lineas, Qt::Key_Home);
    QTreeWidget* cuarenta = List(&d, "lvCuarenta");
    cuarenta->setCurrentItem(cuarenta->topLevelItem(1));  // AAAU
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    QTest::keyClick(lineas, Qt::Key_End);
    EXPECT_EQ(Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1")),
              (std::vector<std::string>{"AAAU-000011-1", "CCCU-000013-3"}));
    EXPECT_EQ(Captions(cuarenta), (std::vector<std::string>{"AAAU-000011-1"}));
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "1/20");
    EXPECT_EQ(Asignacion(12), "1/20");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_TRUE(boxes.Texts().empty());
}

// "Eliminar" removes the container of the selected row from the line; with no row selected it
// does nothing.
TEST_F(FormBookingTest, EliminarRemovesTheSelectedContainerAndNothingWithoutASelection) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));
    List(&d, "lvVeinte")->setCurrentItem(List(&d, "lvVeinte")->topLevelItem(0));
    d.Pop20()->findChild<QAction*>("Eliminar2")->trigger();
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());
    const auto& cnts = app::oBooking->Linea(0).cnts;
    for (int i = 0; i < cnts.Count(); ++i) EXPECT_NE(cnts.Contenedor(i).numero, "BBBU-000012-2");

    // Nothing selected: "Eliminar" does nothing.
    List(&d, "lvCuarenta")->clearSelection();
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    EXPECT_TRUE(boxes.Texts().empty());
}

const std::string kElijaLinea = "Elija primero una línea del booking en la lista de líneas.";

// With no booking loaded, or no line of the loaded booking selected, "Agregar" opens no picker
// and "Eliminar" removes nothing: each says to choose a line first.
TEST_F(FormBookingTest, AgregarAndEliminarWithoutAChosenLineAskForOne) {
    app::TfrmBooking d;
    apptest::ExpectNoModalDialog([&] { d.Agregar1Click(); });  // no booking loaded
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kElijaLinea});

    CargarPrimeraLinea(d);
    Click(&d, "Button1");  // "Cargar" again: no line selected, the lists still show line 1's
    ASSERT_TRUE(List(&d, "lvLineas")->selectedItems().isEmpty());
    apptest::ExpectNoModalDialog([&] { d.Agregar2Click(); });
    List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
    d.Eliminar1Click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>(3, kElijaLinea));
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
    EXPECT_EQ(apptest::Focused(&d), "lvLineas");
}

TEST_F(FormBookingTest, ClickAwayFromEveryRowMakesTheFirstLineCurrentWithoutRefilling) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    QTreeWidget* lineas = List(&d, "lvLineas");
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, lineas->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(lineas->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, lineas->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(lineas->viewport(), &release);
    };
    click(lineas->visualItemRect(lineas->topLevelItem(1)).center());
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), std::vector<std::string>{});

    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    const QRect last = lineas->visualItemRect(lineas->topLevelItem(1));
    click(QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));  // not refilled
}

TEST_F(FormBookingTest, AceptarSavesTheAssignmentsOfTheBooking) {
    app::TfrmBooking d;
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "1/10");
    EXPECT_EQ(Asignacion(15), "0/0");
    EXPECT_EQ(Asignacion(16), "1/10");  // neither length, kept with its line
}

// "Cancelar" throws the unsaved additions and removals away; a later opening that only says
// "Aceptar", with no booking loaded in it, stores nothing at all.
TEST_F(FormBookingTest, CancelarThenANewOpeningAndAceptarSavesNothingCancelled) {
    {
        app::TfrmBooking d;
        CargarPrimeraLinea(d);
        Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
        List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
        d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
        Click(&d, "BitBtn2");
        EXPECT_EQ(d.ModalResult(), app::mrCancel);
    }
    EXPECT_EQ(Asignacion(11), "0/0");  // nothing written by the cancel
    app::TfrmBooking again;
    Click(&again, "BitBtn1");
    EXPECT_EQ(Asignacion(11), "0/0");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_EQ(Asignacion(16), "1/10");
    EXPECT_EQ(app::oBooking->ID, 1);  // the booking last loaded stays held
    EXPECT_TRUE(boxes.Texts().empty());
}

// The current line follows the selection of the line list however the operator moves it: the
// reported flow (click the first line, Down to the second, "Agregar" a 20-foot container,
// "Aceptar") stores the container under the second line, and Home, End, the page keys and the
// mouse each refill both container lists for the line they select.
TEST_F(FormBookingTest, TheKeyboardChoosesTheLineThatGetsTheContainers) {
    app::TfrmBooking d;
    d.show();
    Pick(&d, "cboNombreBarco", "MSC ALFA");
    Pick(&d, "cboViaje", "V01");
    Pick(&d, "cboBooking", "MVD1");
    Click(&d, "Button1");
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::mouseClick(lineas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lineas->visualItemRect(lineas->topLevelItem(0)).center());
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));

    QTest::keyClick(lineas, Qt::Key_Down);
    EXPECT_EQ(lineas->indexOfTopLevelItem(lineas->currentItem()), 1);
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    struct Step {
        Qt::Key key;
        int line;
        std::vector<std::string> cuarenta;
        std::vector<std::string> veinte;
    };
    const std::vector<Step> steps{
        {Qt::Key_Home, 0, {"DDDU-000015-5"}, {}},
        {Qt::Key_End, 1, {}, {"BBBU-000012-2"}},
        {Qt::Key_PageUp, 0, {"DDDU-000015-5"}, {}},
        {Qt::Key_PageDown, 1, {}, {"BBBU-000012-2"}},
        {Qt::Key_Up, 0, {"DDDU-000015-5"}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        QTest::keyClick(lineas, step.key);
        EXPECT_EQ(d.LineaActual(), step.line);
        EXPECT_EQ(Captions(List(&d, "lvCuarenta")), step.cuarenta);
        EXPECT_EQ(Captions(List(&d, "lvVeinte")), step.veinte);
    }
    // Ctrl+Space takes the selection away: the first line is current, the lists stay.
    QTest::keyClick(lineas, Qt::Key_End);
    QTest::keyClick(lineas, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    QTest::mouseClick(lineas->viewport(), Qt::LeftButton, Qt::NoModifier,
                      lineas->visualItemRect(lineas->topLevelItem(1)).center());
    EXPECT_EQ(d.LineaActual(), 1);
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(12), "1/20");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_TRUE(boxes.Texts().empty());
}

// "Cargar" refills the line list without choosing a line: the current line and both container
// lists stay until a line of the booking now shown is chosen.
TEST_F(FormBookingTest, CargarRefillsTheLinesWithoutChoosingOne) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::keyClick(lineas, Qt::Key_Down);
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    ASSERT_EQ(d.LineaActual(), 1);

    Pick(&d, "cboBooking", "MVD2");
    Click(&d, "Button1");
    EXPECT_EQ(app::ListItemsOf(lineas).size(), 1u);
    EXPECT_TRUE(lineas->selectedItems().isEmpty());
    EXPECT_EQ(d.LineaActual(), 1);
    EXPECT_EQ(Captions(List(&d, "lvVeinte")), (std::vector<std::string>{"BBBU-000012-2"}));

    QTest::keyClick(lineas, Qt::Key_Down);  // selects the only line
    EXPECT_EQ(d.LineaActual(), 0);
    EXPECT_TRUE(Captions(List(&d, "lvVeinte")).empty());
    EXPECT_TRUE(Captions(List(&d, "lvCuarenta")).empty());
}

using apptest::Filas;

// The reported flow: containers assigned and saved; the loading list written again in "Trabajar
// con Listas" (every line a new key, in another order, no assignment); "Booking" > "Administrar"
// opened again and "Aceptar" pressed at once stores nothing.
TEST_F(FormBookingTest, AceptarAtOnceInANewOpeningAfterAListSaveStoresNothing) {
    // A line of another manifest below the booking's keys: after the list's lines are deleted the
    // new keys start right above it, where the old ones were.
    db.Exec("insert into manifiestos (id, nombre, nroviaje, tipo) values (9, 'MSC ALFA', 'V09', 0);"
            "insert into cntdescarga (id, manifiesto, numero, tamano, indicador) values (10, 9, 'OTRU-000010-0', '22G1', 0)");
    {
        app::TfrmBooking d;
        d.show();
        CargarPrimeraLinea(d);
        Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
        QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
        Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
        Click(&d, "BitBtn1");
        ASSERT_EQ(d.ModalResult(), app::mrOk);
    }
    ASSERT_EQ(Asignacion(11), "1/10");
    ASSERT_EQ(Asignacion(12), "1/20");

    // The list save of the loading manifest, the rows in reverse order.
    platform::ListItems llenos;
    platform::ListItems vacios;
    app::oContenedorDescarga->LlenarLista(llenos, 6, 1);
    app::oContenedorDescarga->LlenarLista(vacios, 6, 0);
    std::reverse(llenos.begin(), llenos.end());
    std::reverse(vacios.begin(), vacios.end());
    app::ObjetosLista objetos{*app::oManif, *app::oBarco, *app::oContenedorDescarga, *app::oMaestroCNT};
    const auto grabada = app::GrabarListaDescarga(objetos, {"MSC ALFA", "V01", 1}, llenos, vacios);
    ASSERT_EQ(grabada.estado, app::EstadoGrabacion::Grabada) << grabada.mensaje;
    const std::vector<std::string> tras = Filas(db);
    ASSERT_NE(db.Value("select numero from cntdescarga where id = 11"), "AAAU-000011-1");  // keys moved

    app::TfrmBooking again;
    Click(&again, "BitBtn1");
    EXPECT_EQ(again.ModalResult(), app::mrOk);  // closes, as "Cancelar" would
    EXPECT_EQ(Filas(db), tras);
    EXPECT_TRUE(boxes.Texts().empty());
}

// Another workstation gives a picked container to another booking between "Cargar" and
// "Aceptar": the save is refused naming it, nothing is stored and the dialog stays open; after
// "Cargar" again the booking saves.
TEST_F(FormBookingTest, AContainerTakenMeanwhileByAnotherWorkstationIsRefused) {
    app::TfrmBooking d;
    d.show();
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    List(&d, "lvCuarenta")->setCurrentItem(List(&d, "lvCuarenta")->topLevelItem(0));  // DDDU
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    db.Exec("update cntdescarga set Booking = 2, LineaBooking = 30 where id = 11");  // the other one
    const std::vector<std::string> antes = Filas(db);

    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrNone);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("AAAU-000011-1"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("\"Cargar\""), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Filas(db), antes);
    EXPECT_EQ(Asignacion(11), "2/30");
    EXPECT_EQ(Asignacion(15), "1/10");  // not cleared by the refused save
    EXPECT_EQ(apptest::Focused(&d), "Button1");

    Click(&d, "Button1");
    QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "2/30");
    EXPECT_EQ(Asignacion(15), "1/10");
}

// The operator's keys after a second "Cargar": Tab into the line list puts only the focus frame
// on the first row; the first navigation key selects the row it lands on and chooses it, even
// when it stays on the framed row, and the container picked next is stored on that line.
TEST_F(FormBookingTest, AfterASecondCargarTheFirstKeyChoosesTheRowItLandsOn) {
    struct Case {
        Qt::Key key;
        int line;
        const char* menu;
        const char* agregar;
        const char* numero;
        int id;
        const char* stored;
    };
    const std::vector<Case> cases{
        {Qt::Key_Home, 0, "Pop40", "Agregar1", "AAAU-000011-1", 11, "1/10"},
        {Qt::Key_Up, 0, "Pop40", "Agregar1", "AAAU-000011-1", 11, "1/10"},
        {Qt::Key_PageUp, 0, "Pop40", "Agregar1", "AAAU-000011-1", 11, "1/10"},
        {Qt::Key_Down, 1, "Pop20", "Agregar2", "BBBU-000012-2", 12, "1/20"},
        {Qt::Key_End, 1, "Pop20", "Agregar2", "BBBU-000012-2", 12, "1/20"},
        {Qt::Key_PageDown, 1, "Pop20", "Agregar2", "BBBU-000012-2", 12, "1/20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        db.Exec("update cntdescarga set Booking = 0, LineaBooking = 0 where id in (11, 12)");
        app::TfrmBooking d;
        Mostrar(d);
        CargarPrimeraLinea(d);
        QTreeWidget* lineas = List(&d, "lvLineas");
        lineas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(lineas, Qt::Key_End);
        ASSERT_EQ(d.LineaActual(), 1);
        // Shift+Tab, "Cargar", Tab.
        apptest::Child<QWidget>(&d, "Button1")->setFocus(Qt::BacktabFocusReason);
        Click(&d, "Button1");
        lineas->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(lineas->indexOfTopLevelItem(lineas->currentItem()), 0);  // the focus frame only
        ASSERT_TRUE(lineas->selectedItems().isEmpty());

        QTest::keyClick(lineas, c.key);
        const auto selected = lineas->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? -1 : lineas->indexOfTopLevelItem(selected.front()), c.line);
        EXPECT_EQ(d.LineaActual(), c.line);
        EXPECT_EQ(Captions(List(&d, "lvCuarenta")),
                  c.line == 0 ? std::vector<std::string>{"DDDU-000015-5"} : std::vector<std::string>{});
        QMenu* menu = d.findChild<QMenu*>(c.menu);
        Agregar(menu, c.agregar, Choose(c.numero));
        Click(&d, "BitBtn1");
        EXPECT_EQ(d.ModalResult(), app::mrOk);
        EXPECT_EQ(Asignacion(c.id), c.stored);
    }
    EXPECT_TRUE(boxes.Texts().empty());
}

// The picker lists free empty containers by key; while it is open another workstation changes
// what the key of the first entry holds. "Aceptar" in the picker then adds nothing, says which
// container changed and to open "Agregar" again, and the booking's save stores no container of
// that key on the line.
TEST_F(FormBookingTest, AContainerThatChangedWhileThePickerWasOpenIsNotAdded) {
    struct Case {
        const char* name;
        std::string otroPuesto;  // the other workstation's change of the line of key 11
    };
    const std::vector<Case> cases{
        {"otro contenedor en la clave", "update cntdescarga set numero = 'HHHU-800001-0', tamano = '22G1', "
                                        "indicador = 1 where id = 11"},
        // After a re-keying save the key most often names another free empty container of the
        // same size: only its number tells it from the one the operator picked.
        {"otro contenedor libre de la misma medida", "update cntdescarga set numero = 'EEEU-600001-1' where id = 11"},
        {"la clave ya no existe", "delete from cntdescarga where id = 11"},
        {"lleno", "update cntdescarga set indicador = 1 where id = 11"},
        {"otra medida", "update cntdescarga set tamano = '22G1' where id = 11"},
        {"de otro booking", "update cntdescarga set Booking = 2, LineaBooking = 30 where id = 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Exec("delete from cntdescarga");
        apptest::CrearContenedores(db);
        boxes.boxes().Clear();
        app::TfrmBooking d;
        Mostrar(d);
        CargarPrimeraLinea(d);
        Agregar(d.Pop40(), "Agregar1", [&](QWidget* picker) {
            db.Exec(c.otroPuesto);
            Choose("AAAU-000011-1")(picker);
        });
        EXPECT_EQ(boxes.Texts().size(), 1u);
        const std::string aviso = boxes.Texts().empty() ? std::string() : boxes.Texts()[0];
        EXPECT_NE(aviso.find("AAAU-000011-1"), std::string::npos) << aviso;
        EXPECT_NE(aviso.find("\"Agregar\""), std::string::npos) << aviso;
        EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));
        EXPECT_EQ(app::oBooking->Linea(0).cnts.Count(), 2);
        Click(&d, "BitBtn1");
        EXPECT_EQ(d.ModalResult(), app::mrOk);
        EXPECT_EQ(db.Column("select id from cntdescarga where Booking = 1 order by id"),
                  (std::vector<std::string>{"15", "16"}));
    }
}

// The reported flow: another workstation saves the loading list with one full 20-foot container
// more while the picker is open, and the full container now holds the key of the first entry.
// Nothing is added; "Agregar" again offers the container under its new key, and that is stored.
TEST_F(FormBookingTest, AListSavedWhileThePickerWasOpenNeverGetsTheFullContainerStored) {
    // A line of another manifest below the list's keys: the new keys start right above it.
    db.Exec("insert into manifiestos (id, nombre, nroviaje, tipo) values (9, 'MSC ALFA', 'V09', 0);"
            "insert into cntdescarga (id, manifiesto, numero, tamano, indicador) values (10, 9, 'OTRU-000010-0', '22G1', 0)");
    app::TfrmBooking d;
    Mostrar(d);
    CargarPrimeraLinea(d);
    apptest::Puesto otro("VORDAL");
    Agregar(d.Pop40(), "Agregar1", [&](QWidget* picker) {
        apptest::GrabarListaConOtroLleno(otro, "HHHU-800001-0");
        ASSERT_EQ(db.Value("select numero from cntdescarga where id = 11"), "HHHU-800001-0");
        Choose("AAAU-000011-1")(picker);
    });
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("AAAU-000011-1"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5"}));

    const auto offered = Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    // The list save left no container assigned: DDDU is free now too, but the booking holds it.
    EXPECT_EQ(offered, (std::vector<std::string>{"AAAU-000011-1", "CCCU-000013-3"}));
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"DDDU-000015-5", "AAAU-000011-1"}));
    // DDDU's key went with the list save: the booking must be loaded again before it saves.
    Click(&d, "Button1");
    QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(db.Column("select numero from cntdescarga where Booking = 1 and LineaBooking = 10"),
              std::vector<std::string>{"AAAU-000011-1"});
    EXPECT_EQ(db.Value("select ifnull(Booking, 0) from cntdescarga where numero = 'HHHU-800001-0'"), "0");
}

// "Eliminar" from the keyboard: after "Agregar" the refilled list takes the focus back with its
// focus frame on the first row, and that row is selected, so "Eliminar" removes it; after Ctrl+Space
// took the selection away, the first navigation key selects the row it lands on again.
TEST_F(FormBookingTest, EliminarByKeyboardRemovesTheRowShownCurrent) {
    app::TfrmBooking d;
    Mostrar(d);
    CargarPrimeraLinea(d);
    QTreeWidget* cuarenta = List(&d, "lvCuarenta");
    cuarenta->setFocus(Qt::TabFocusReason);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    // The dialog active again once the picker is gone: the list gets the focus back.
    List(&d, "lvLineas")->setFocus(Qt::OtherFocusReason);
    Mostrar(d);
    cuarenta->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_EQ(cuarenta->indexOfTopLevelItem(cuarenta->currentItem()), 0);
    EXPECT_EQ(cuarenta->selectedItems().size(), 1);
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    EXPECT_EQ(Captions(cuarenta), (std::vector<std::string>{"AAAU-000011-1"}));

    QTest::keyClick(cuarenta, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(cuarenta->selectedItems().isEmpty());
    QTest::keyClick(cuarenta, Qt::Key_Home);
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    EXPECT_TRUE(Captions(cuarenta).empty());
    Click(&d, "BitBtn1");
    EXPECT_EQ(Asignacion(11), "0/0");
    EXPECT_EQ(Asignacion(15), "0/0");
    EXPECT_EQ(Asignacion(16), "1/10");
    EXPECT_TRUE(boxes.Texts().empty());
}

const char* const kOtroPuesto = "Otro puesto modificó los contenedores asignados a este booking";

// The reported flow with two workstations on one database: this one loads the booking and adds
// AAAU; the other one (its own connection) loads it, adds CCCU to the same line and saves.
// "Aceptar" here would take CCCU away unseen: it stores nothing, says that another workstation
// changed the booking and that "Cargar" shows today's assignments, and leaves the dialog open
// with the focus on "Cargar". Loaded again, the booking shows CCCU, and AAAU added again is
// stored beside it.
TEST_F(FormBookingTest, AceptarAfterAnotherWorkstationSavedTheBookingTakesNothingAway) {
    apptest::Puesto otro("VORDAL");
    domain::Booking otroBooking(otro.ado);
    app::TfrmBooking d;
    Mostrar(d);
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));

    otroBooking.Cargar(1);
    otroBooking.AgregarContenedor(0, 13, 0, "CCCU-000013-3", "45R1", "S13", "");
    otroBooking.GrabarContenedores();
    const std::vector<std::string> antes = Filas(db);
    ASSERT_EQ(Asignacion(13), "1/10");

    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrNone);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(kOtroPuesto), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("\"Cargar\""), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Filas(db), antes);
    EXPECT_EQ(apptest::Focused(&d), "Button1");

    Click(&d, "Button1");
    QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Down);
    QTest::keyClick(List(&d, "lvLineas"), Qt::Key_Home);
    EXPECT_EQ(Captions(List(&d, "lvCuarenta")), (std::vector<std::string>{"CCCU-000013-3", "DDDU-000015-5"}));
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "1/10");
    EXPECT_EQ(Asignacion(13), "1/10");
    EXPECT_EQ(Asignacion(15), "1/10");
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// Another program fills the line of a container added in this opening (the validated list stores
// seals and fullness under the line's key) before "Aceptar": the full container is not stored,
// the message names it, and once it is removed with "Eliminar" the rest is stored.
TEST_F(FormBookingTest, AContainerFilledMeanwhileByAnotherProgramIsNotStored) {
    apptest::Puesto otro("VORDAL");
    app::TfrmBooking d;
    Mostrar(d);
    CargarPrimeraLinea(d);
    Agregar(d.Pop40(), "Agregar1", Choose("AAAU-000011-1"));
    QTreeWidget* lineas = List(&d, "lvLineas");
    QTest::keyClick(lineas, Qt::Key_Down);
    Agregar(d.Pop20(), "Agregar2", Choose("BBBU-000012-2"));
    ASSERT_TRUE(otro.linea.GrabarPrecintos("AAAU-000011-1", 6, "P-1", "P-2", true));
    const std::vector<std::string> antes = Filas(db);

    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrNone);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("AAAU-000011-1"), std::string::npos) << boxes.Texts()[0];
    EXPECT_NE(boxes.Texts()[0].find("\"Eliminar\""), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(Filas(db), antes);

    QTest::keyClick(lineas, Qt::Key_Home);
    QTreeWidget* cuarenta = List(&d, "lvCuarenta");
    ASSERT_EQ(Captions(cuarenta), (std::vector<std::string>{"DDDU-000015-5", "AAAU-000011-1"}));
    cuarenta->setCurrentItem(cuarenta->topLevelItem(1));
    d.Pop40()->findChild<QAction*>("Eliminar1")->trigger();
    Click(&d, "BitBtn1");
    EXPECT_EQ(d.ModalResult(), app::mrOk);
    EXPECT_EQ(Asignacion(11), "0/0");
    EXPECT_EQ(Asignacion(12), "1/20");
    EXPECT_EQ(Asignacion(15), "1/10");
}

}  // namespace
