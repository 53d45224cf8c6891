#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LineasDb.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_booking.h"
#include "domain/b_imo.h"

namespace {

using domain::Booking;
using lineastest::LineasDb;
using lineastest::Motor;

class BookingTest : public ::testing::TestWithParam<Motor> {
protected:
    void SetUp() override {
        if (GetParam() == Motor::MariaDB && !testsupport::MariaDbAvailable())
            GTEST_SKIP() << "MariaDB test server not running";
        db = std::make_unique<LineasDb>(GetParam());
        imos = std::make_unique<domain::Imo>(db->Nombre());
        lineas = std::make_unique<domain::ContenedorDescarga>(db->Nombre(), *imos);
        booking = std::make_unique<Booking>(db->Nombre());

        db->Ejecutar("insert into booking (ID, Buque, booking, Shipper, Commodity) values "
                     "(1, 10, 'MVD2400157', 'Frigorífico del Este', 'Carne')");
        db->Ejecutar("insert into booking (ID, Buque, booking, Shipper, Commodity) values "
                     "(2, 10, 'MVD2400099', 'Otro', 'Madera')");
        db->Ejecutar("insert into booking (ID, Buque, booking) values (3, 11, 'OTRO-BUQUE')");
        db->Ejecutar("insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, "
                     "cuarenta, type) values (20, 1, '3808.91', '33.2', 1, 'NL RTM', '', 2, 0, "
                     "'22G1')");
        db->Ejecutar("insert into lineasbooking (id, booking, ncm, cbm, imo, pod, fd, veinte, "
                     "cuarenta, type) values (10, 1, '0202.30', '67.5', 2, 'ES ALG', 'ES VLC', 0, "
                     "3, '45R1')");
        db->Ejecutar("insert into lineasbooking (id, booking, ncm, imo) values (30, 2, '4407.11', 0)");

        c1 = Linea("AAAU-000001-1", "45R1", 1, 10);
        c2 = Linea("BBBU-000002-2", "45R1", 1, 10);
        c3 = Linea("CCCU-000003-3", "22G1", 1, 20);
        otro = Linea("OOOU-000009-9", "45G1", 2, 30);
        libre = Linea("DDDU-000004-4", "45R1", 0, 0);
    }

    int Linea(const std::string& numero, const std::string& tamano, int idBooking, int linea) {
        lineas->Limpiar();
        lineas->manifiesto = 1;
        lineas->numero = numero;
        lineas->tamano = tamano;
        lineas->indicador = true;
        lineas->precinto01 = "S-" + numero.substr(0, 4);
        lineas->Booking = idBooking;
        lineas->LineaBooking = linea;
        lineas->Grabar();
        return lineas->id;
    }

    std::string Asignacion(int id) {
        return db->Valor("select booking from cntdescarga where id = " + std::to_string(id)) + "/" +
               db->Valor("select lineabooking from cntdescarga where id = " + std::to_string(id));
    }

    std::unique_ptr<LineasDb> db;
    std::unique_ptr<domain::Imo> imos;
    std::unique_ptr<domain::ContenedorDescarga> lineas;
    std::unique_ptr<Booking> booking;
    int c1 = 0, c2 = 0, c3 = 0, otro = 0, libre = 0;
};

TEST_P(BookingTest, CargarReadsHeaderLinesInKeyOrderAndTheirContainers) {
    booking->Cargar(1);
    EXPECT_EQ(booking->ID, 1);
    EXPECT_EQ(booking->Buque, 10);
    EXPECT_EQ(booking->booking, "MVD2400157");
    EXPECT_EQ(booking->Shipper, "Frigorífico del Este");
    EXPECT_EQ(booking->Commodity, "Carne");
    ASSERT_EQ(booking->Count(), 2);
    EXPECT_EQ(booking->Linea(0).id, 10);
    EXPECT_EQ(booking->Linea(0).cnts.Count(), 2);
    EXPECT_EQ(booking->Linea(1).id, 20);
    ASSERT_EQ(booking->Linea(1).cnts.Count(), 1);
    const auto& cnt = booking->Linea(1).cnts.Contenedor(0);
    EXPECT_EQ(cnt.id, c3);
    EXPECT_EQ(cnt.numero, "CCCU-000003-3");
    EXPECT_EQ(cnt.tamano, "22G1");
    EXPECT_EQ(cnt.indicador, 1);
    EXPECT_EQ(cnt.precinto01, "S-CCCU");

    platform::ListItems filas;
    booking->MostrarLineas(filas);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].stateIndex, 10);
    EXPECT_EQ(filas[0].caption, "0202.30");
    EXPECT_EQ(filas[0].subItems, (std::vector<std::string>{"67.5", "NO", "ES ALG", "ES VLC", "0",
                                                           "3", "45R1"}));
    EXPECT_EQ(filas[1].subItems[1], "SI");

    booking->MostrarContenedores(filas, 0, "4");
    EXPECT_EQ(filas.size(), 2u);
    booking->MostrarContenedores(filas, 0, "2");
    EXPECT_TRUE(filas.empty());
    booking->MostrarContenedores(filas, 1, "2");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].subItems, (std::vector<std::string>{"22G1", "S-CCCU", ""}));

    booking->Cargar(99);
    EXPECT_EQ(booking->ID, 0);
    EXPECT_EQ(booking->booking, "");
    EXPECT_EQ(booking->Count(), 0);
}

TEST_P(BookingTest, RemoveOneAddAnotherSaveAndTheOtherBookingIsUntouched) {
    booking->Cargar(1);
    booking->EliminarContenedor(0, "BBBU-000002-2");
    booking->AgregarContenedor(0, libre, 1, "DDDU-000004-4", "45R1", "", "");
    booking->GrabarContenedores();

    EXPECT_EQ(Asignacion(c1), "1/10");
    EXPECT_EQ(Asignacion(c2), "0/0");
    EXPECT_EQ(Asignacion(c3), "1/20");
    EXPECT_EQ(Asignacion(libre), "1/10");
    EXPECT_EQ(Asignacion(otro), "2/30");

    Booking leido(db->Nombre());
    leido.Cargar(1);
    std::vector<std::string> numeros;
    for (int i = 0; i < leido.Linea(0).cnts.Count(); ++i)
        numeros.push_back(leido.Linea(0).cnts.Contenedor(i).numero);
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, (std::vector<std::string>{"AAAU-000001-1", "DDDU-000004-4"}));

    // Removing every container unassigns every line of the booking.
    for (int l = 0; l < leido.Count(); ++l)
        while (leido.Linea(l).cnts.Count() > 0)
            leido.EliminarContenedor(l, leido.Linea(l).cnts.Contenedor(0).numero);
    leido.GrabarContenedores();
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga where booking = 1"), 0);
    EXPECT_EQ(Asignacion(otro), "2/30");
}

TEST_P(BookingTest, DuplicatesAreHeldSavedAndRemovedTogether) {
    booking->Cargar(1);
    booking->AgregarContenedor(1, libre, 1, "DDDU-000004-4", "45R1", "", "");
    booking->AgregarContenedor(1, libre, 1, "DDDU-000004-4", "45R1", "", "");
    const int raro = Linea("XXXU-000000-0", "L5G1", 0, 0);
    booking->AgregarContenedor(1, raro, 0, "XXXU-000000-0", "L5G1", "", "");  // neither list
    EXPECT_EQ(booking->Linea(1).cnts.Count(), 4);
    platform::ListItems filas;
    booking->MostrarContenedores(filas, 1, "4");
    EXPECT_EQ(filas.size(), 2u);
    booking->GrabarContenedores();
    EXPECT_EQ(Asignacion(libre), "1/20");
    EXPECT_EQ(Asignacion(raro), "1/20");
    booking->EliminarContenedor(1, "DDDU-000004-4");
    EXPECT_EQ(booking->Linea(1).cnts.Count(), 2);
    booking->EliminarContenedor(1, "dddu-000004-4");  // exact comparison
    EXPECT_EQ(booking->Linea(1).cnts.Count(), 2);
}

TEST_P(BookingTest, TheSizePrefixIsComparedWithTheFirstCharacter) {
    booking->Cargar(1);
    booking->AgregarContenedor(1, 0, 0, "YYYU-000000-0", "Ñ5G1", "", "");
    platform::ListItems filas;
    booking->MostrarContenedores(filas, 1, "Ñ");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].caption, "YYYU-000000-0");
    booking->MostrarContenedores(filas, 1, "\xC3");  // the first byte of Ñ is no character
    EXPECT_TRUE(filas.empty());
    booking->MostrarContenedores(filas, 1, "");
    EXPECT_TRUE(filas.empty());
}

TEST_P(BookingTest, AFailingAssignmentLeavesTheStoredOnesAsTheyWere) {
    // The assignment of the added container fails after the clearing update has run.
    if (GetParam() == Motor::SQLite)
        db->Ejecutar("create trigger rechazo before update on cntdescarga when new.id = " +
                     std::to_string(libre) +
                     " and new.booking = 1 begin select raise(abort, 'rechazado'); end");
    else
        db->Ejecutar("create trigger rechazo before update on cntdescarga for each row "
                     "begin if new.id = " + std::to_string(libre) +
                     " and new.booking = 1 then signal sqlstate '45000' set message_text = "
                     "'rechazado'; end if; end");
    booking->Cargar(1);
    booking->EliminarContenedor(0, "BBBU-000002-2");
    booking->AgregarContenedor(0, libre, 1, "DDDU-000004-4", "45R1", "", "");
    EXPECT_ANY_THROW(booking->GrabarContenedores());
    EXPECT_EQ(Asignacion(c1), "1/10");
    EXPECT_EQ(Asignacion(c2), "1/10");
    EXPECT_EQ(Asignacion(c3), "1/20");
    EXPECT_EQ(Asignacion(libre), "0/0");
}

// What the other workstations may have done to the containers a booking holds between its load
// (or the pick of a container) and its save. Each refuses the whole save, names the container
// and leaves every stored assignment as it was.
TEST_P(BookingTest, AContainerThatChangedSinceItWasLoadedOrPickedStoresNothing) {
    struct Case {
        std::string name;
        std::function<std::string()> change;  // runs the change; the number that must be named
    };
    const auto id = [](int key) { return std::to_string(key); };
    const std::vector<Case> cases{
        {"a picked free container given to another booking",
         [&] {
             db->Ejecutar("update cntdescarga set booking = 2, lineabooking = 30 where id = " + id(libre));
             return std::string("DDDU-000004-4");
         }},
        {"a loaded container moved to another booking",
         [&] {
             db->Ejecutar("update cntdescarga set booking = 2, lineabooking = 30 where id = " + id(c3));
             return std::string("CCCU-000003-3");
         }},
        {"a loaded container's line deleted",
         [&] {
             db->Ejecutar("delete from cntdescarga where id = " + id(c1));
             return std::string("AAAU-000001-1");
         }},
        // A list save writes every line again under new keys: here the picked container's key
        // now names the free line of another container.
        {"a picked container's key given to another container",
         [&] {
             db->Ejecutar("update cntdescarga set numero = 'ZZZU-000007-7' where id = " + id(libre));
             return std::string("DDDU-000004-4");
         }},
    };
    // Every container line with its key, number and assignment.
    const auto Foto = [&] {
        if (GetParam() == Motor::MariaDB)
            return db->Valor("select group_concat(concat(id, ':', numero, ':', coalesce(booking, 0), '/', "
                             "coalesce(lineabooking, 0)) order by id separator ' ') from cntdescarga");
        return db->Valor("select group_concat(fila, ' ') from (select id || ':' || numero || ':' || "
                         "coalesce(booking, 0) || '/' || coalesce(lineabooking, 0) as fila "
                         "from cntdescarga order by id)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for every case.
        booking.reset();
        lineas.reset();
        imos.reset();
        db.reset();
        SetUp();
        booking->Cargar(1);
        booking->EliminarContenedor(0, "BBBU-000002-2");
        booking->AgregarContenedor(0, libre, 0, "DDDU-000004-4", "45R1", "", "");
        const std::string numero = c.change();
        const std::string antes = Foto();
        try {
            booking->GrabarContenedores();
            ADD_FAILURE() << "the save went through";
        } catch (const domain::ContenedorNoDisponible& refused) {
            EXPECT_EQ(refused.numero, numero);
            EXPECT_NE(std::string(refused.what()).find(numero), std::string::npos) << refused.what();
            EXPECT_NE(std::string(refused.what()).find("\"Cargar\""), std::string::npos) << refused.what();
        }
        EXPECT_EQ(Foto(), antes);
    }
}

// A list save of the manifest gives every line a new key, in another order, and clears the
// assignments: the booking loaded before it stores nothing, whatever its keys now name.
TEST_P(BookingTest, AfterTheListWasWrittenAgainUnderNewKeysTheOldLoadStoresNothing) {
    booking->Cargar(1);
    const int mayor = static_cast<int>(db->Entero("select max(id) from cntdescarga"));
    // The keys in reverse order, every assignment cleared.
    db->Ejecutar("update cntdescarga set id = -id");
    db->Ejecutar("update cntdescarga set id = " + std::to_string(mayor + 1) +
                 " + id, booking = 0, lineabooking = 0");
    const std::string antes = db->Valor("select count(*) from cntdescarga where booking <> 0");
    ASSERT_EQ(antes, "0");
    EXPECT_THROW(booking->GrabarContenedores(), domain::ContenedorNoDisponible);
    EXPECT_EQ(db->Entero("select count(*) from cntdescarga where booking <> 0 or lineabooking <> 0"), 0);

    booking->Cargar(1);  // loaded again: nothing assigned, nothing to check
    EXPECT_EQ(booking->Linea(0).cnts.Count(), 0);
    booking->GrabarContenedores();
}

// Another workstation gives the picked container to another booking while this save runs: its
// transaction holds the row (or the database) until it commits. The save waits for it and then
// finds the container taken: refused, nothing stored.
TEST_P(BookingTest, AContainerTakenWhileTheSaveWaitsIsRefused) {
    booking->Cargar(1);
    booking->AgregarContenedor(0, libre, 0, "DDDU-000004-4", "45R1", "", "");
    platform::odbc::Connection otra;
    otra.Open(db->Dsn(), "", "");
    otra.Begin();
    otra.Execute("update cntdescarga set booking = 2, lineabooking = 30 where id = " + std::to_string(libre));

    std::atomic<bool> terminada{false};
    std::string rechazado;
    std::thread grabacion([&] {
        try {
            booking->GrabarContenedores();
        } catch (const domain::ContenedorNoDisponible& refused) {
            rechazado = refused.numero;
        } catch (const std::exception& error) {
            rechazado = std::string("other error: ") + error.what();
        }
        terminada = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(terminada.load()) << "the save did not wait for the other workstation";
    otra.Commit();
    grabacion.join();
    EXPECT_EQ(rechazado, "DDDU-000004-4");
    EXPECT_EQ(Asignacion(libre), "2/30");
    EXPECT_EQ(Asignacion(c1), "1/10");
    EXPECT_EQ(Asignacion(c2), "1/10");
    EXPECT_EQ(Asignacion(c3), "1/20");
}

TEST_P(BookingTest, LlenarComboListsTheBookingsOfAVesselCall) {
    platform::ComboItems combo;
    booking->LlenarCombo(combo, 10);
    EXPECT_EQ(combo.items, (std::vector<platform::ComboItem>{{"MVD2400099", 2},
                                                            {"MVD2400157", 1}}));
    EXPECT_EQ(combo.itemIndex, -1);
    booking->LlenarCombo(combo, 12);
    EXPECT_TRUE(combo.items.empty());
}

TEST_P(BookingTest, EveryStatementLineByLine) {
    auto& grabadas = db->Grabadora();
    booking->Cargar(1);
    booking->GrabarContenedores();
    platform::ComboItems combo;
    booking->LlenarCombo(combo, 10);
    db->DetenerGrabadora();
    const std::vector<std::string> esperadas{
        lineastest::Lineas({"select * from booking", "where id = 1"}),
        lineastest::Lineas({"select * from lineasbooking", "where booking = 1", "order by id"}),
        lineastest::Lineas(
            {"select * from cntdescarga", "where booking = 1", "and lineaBooking = 10"}),
        lineastest::Lineas(
            {"select * from cntdescarga", "where booking = 1", "and lineaBooking = 20"}),
        lineastest::Lineas(
            {"update cntdescarga", "set booking = 0, lineabooking = 0", "where booking = 1"}),
        // The containers of line 10 come in the database's order.
        lineastest::Lineas({"update cntdescarga", "set Booking = 1", ", LineaBooking = 10",
                            "where id = " + std::to_string(booking->Linea(0).cnts.Contenedor(0).id),
                            "and (booking = 0 or booking is null or booking = 1)"}),
        lineastest::Lineas({"update cntdescarga", "set Booking = 1", ", LineaBooking = 10",
                            "where id = " + std::to_string(booking->Linea(0).cnts.Contenedor(1).id),
                            "and (booking = 0 or booking is null or booking = 1)"}),
        lineastest::Lineas({"update cntdescarga", "set Booking = 1", ", LineaBooking = 20",
                            "where id = " + std::to_string(c3),
                            "and (booking = 0 or booking is null or booking = 1)"}),
        // Every container is checked inside the transaction before it commits.
        lineastest::Lineas({"select numero, booking from cntdescarga",
                            "where id = " + std::to_string(booking->Linea(0).cnts.Contenedor(0).id)}),
        lineastest::Lineas({"select numero, booking from cntdescarga",
                            "where id = " + std::to_string(booking->Linea(0).cnts.Contenedor(1).id)}),
        lineastest::Lineas({"select numero, booking from cntdescarga", "where id = " + std::to_string(c3)}),
        lineastest::Lineas({"select id, booking from booking", "where buque = 10", "order by booking"}),
    };
    EXPECT_EQ(grabadas, esperadas);
}

INSTANTIATE_TEST_SUITE_P(SQLite, BookingTest, ::testing::Values(Motor::SQLite));
INSTANTIATE_TEST_SUITE_P(MariaDB, BookingTest, ::testing::Values(Motor::MariaDB));

}  // namespace
