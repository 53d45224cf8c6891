#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LineasDb.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_booking.h"
#include "domain/b_imo.h"
#include "foundation/ADOConnectionEx.h"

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
        domain::Barco llamadas(db->Nombre());  // the vessel calls' table, as the program makes it
        db->Ejecutar("insert into navelos (idBarco, Viaje, Tipo) values (10, 'V01', 1)");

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
    booking->AgregarContenedor(1, raro, 1, "XXXU-000000-0", "L5G1", "", "");  // neither list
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
// (or the pick of a container) and its save. Each refuses the whole save and leaves every stored
// assignment as it was: a change of what is stored for the booking says that another workstation
// changed it; a container picked since the load that is no longer the free one of its size and
// fullness is named.
TEST_P(BookingTest, AContainerThatChangedSinceItWasLoadedOrPickedStoresNothing) {
    struct Case {
        std::string name;
        std::function<std::string()> change;  // runs the change; the number that must be named ("" none)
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
             return std::string();
         }},
        {"a loaded container's line deleted",
         [&] {
             db->Ejecutar("delete from cntdescarga where id = " + id(c1));
             return std::string();
         }},
        {"a free container assigned to the booking",
         [&] {
             db->Ejecutar("update cntdescarga set booking = 1, lineabooking = 20 where id = " +
                          id(Linea("GGGU-700001-9", "45R1", 0, 0)));
             return std::string();
         }},
        {"the removed container moved to the other line",
         [&] {
             db->Ejecutar("update cntdescarga set lineabooking = 20 where id = " + id(c2));
             return std::string();
         }},
        // A list save writes every line again under new keys: here the picked container's key
        // now names the free line of another container.
        {"a picked container's key given to another container",
         [&] {
             db->Ejecutar("update cntdescarga set numero = 'ZZZU-000007-7' where id = " + id(libre));
             return std::string("DDDU-000004-4");
         }},
        // Another program filled the picked line (the validated list stores fullness and seals
        // under the line's key), or gave it the other size.
        {"a picked container filled",
         [&] {
             db->Ejecutar("update cntdescarga set indicador = 1, precinto01 = 'S-99' where id = " + id(libre));
             return std::string("DDDU-000004-4");
         }},
        {"a picked container of the other size now",
         [&] {
             db->Ejecutar("update cntdescarga set tamano = '22G1' where id = " + id(libre));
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
        db->Ejecutar("update cntdescarga set indicador = 0 where id = " + id(libre));
        booking->AgregarContenedor(0, libre, 0, "DDDU-000004-4", "45R1", "", "");
        const std::string numero = c.change();
        const std::string antes = Foto();
        try {
            booking->GrabarContenedores();
            ADD_FAILURE() << "the save went through";
        } catch (const domain::BookingNoGrabado& refused) {
            const std::string text = refused.what();
            EXPECT_NE(text.find("Nada se grabó"), std::string::npos) << text;
            EXPECT_NE(text.find("\"Cargar\""), std::string::npos) << text;
            const auto* contenedor = dynamic_cast<const domain::ContenedorNoDisponible*>(&refused);
            if (numero.empty()) {
                EXPECT_NE(dynamic_cast<const domain::BookingCambiado*>(&refused), nullptr) << text;
                EXPECT_NE(text.find("Otro puesto"), std::string::npos) << text;
            } else if (contenedor == nullptr) {
                ADD_FAILURE() << "no container named: " << text;
            } else {
                EXPECT_EQ(contenedor->numero, numero);
                EXPECT_NE(text.find(numero), std::string::npos) << text;
                EXPECT_NE(text.find("\"Eliminar\""), std::string::npos) << text;
            }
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
    EXPECT_THROW(booking->GrabarContenedores(), domain::BookingCambiado);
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

// Another workstation: its own connection to the cargo database and its own booking object.
struct OtroPuesto {
    explicit OtroPuesto(const std::string& dsn) {
        conexion.SetConnectionString("Provider=MSDASQL.1;Password=;Persist Security Info=True;User ID=;Data Source=" +
                                     dsn);
        conexion.Open();
    }
    foundation::TADOConnectionEx conexion;
    Booking booking{conexion};
};

// The reported flow: this workstation loads the booking and adds a free container; the other one
// loads it too, adds another and saves. This save would take the other's container away: it is
// refused and stores nothing; loaded again it shows both and saves. When the other workstation
// stored just what this one writes, nothing is taken away and the save goes through.
TEST_P(BookingTest, AnotherWorkstationsSaveSinceTheLoadIsNotUndone) {
    db->Ejecutar("update cntdescarga set indicador = 0 where id = " + std::to_string(libre));
    const int gggu = Linea("GGGU-700001-9", "45R1", 0, 0);
    db->Ejecutar("update cntdescarga set indicador = 0 where id = " + std::to_string(gggu));
    OtroPuesto otro(db->Dsn());

    booking->Cargar(1);
    booking->AgregarContenedor(0, libre, 0, "DDDU-000004-4", "45R1", "", "");
    otro.booking.Cargar(1);
    otro.booking.AgregarContenedor(0, gggu, 0, "GGGU-700001-9", "45R1", "", "");
    otro.booking.GrabarContenedores();
    ASSERT_EQ(Asignacion(gggu), "1/10");

    EXPECT_THROW(booking->GrabarContenedores(), domain::BookingCambiado);
    EXPECT_EQ(Asignacion(gggu), "1/10");
    EXPECT_EQ(Asignacion(libre), "0/0");
    EXPECT_EQ(Asignacion(c1), "1/10");
    EXPECT_EQ(Asignacion(c3), "1/20");

    booking->Cargar(1);
    EXPECT_TRUE(booking->TieneContenedor("GGGU-700001-9"));
    booking->AgregarContenedor(0, libre, 0, "DDDU-000004-4", "45R1", "", "");
    booking->GrabarContenedores();
    EXPECT_EQ(Asignacion(gggu), "1/10");
    EXPECT_EQ(Asignacion(libre), "1/10");

    // Both remove the same container; the second save changes nothing of what the first stored.
    booking->Cargar(1);
    otro.booking.Cargar(1);
    booking->EliminarContenedor(0, "GGGU-700001-9");
    otro.booking.EliminarContenedor(0, "GGGU-700001-9");
    otro.booking.GrabarContenedores();
    booking->GrabarContenedores();
    EXPECT_EQ(Asignacion(gggu), "0/0");
    EXPECT_EQ(Asignacion(libre), "1/10");
    // And a save after a save of this load stands on what it stored.
    booking->EliminarContenedor(0, "DDDU-000004-4");
    booking->GrabarContenedores();
    EXPECT_EQ(Asignacion(libre), "0/0");
}

// Both workstations load the booking, each adds a container of its own and both save at the
// same moment, round after round: one save goes through, the other is refused, and the booking
// holds exactly what the one that went through wrote.
TEST_P(BookingTest, BothWorkstationsSaveTheBookingAtOnce) {
    constexpr int kRounds = 20;
    std::vector<int> nuevos;
    for (const char* numero : {"GGGU-700001-9", "HHHU-800001-0"}) {
        nuevos.push_back(Linea(numero, "45R1", 0, 0));
        db->Ejecutar("update cntdescarga set indicador = 0 where id = " + std::to_string(nuevos.back()));
    }
    OtroPuesto otro(db->Dsn());
    Booking* const puestos[] = {booking.get(), &otro.booking};
    const char* const numeros[] = {"GGGU-700001-9", "HHHU-800001-0"};
    int refused = 0, whole = 0;
    std::vector<std::string> errors;
    for (int round = 0; round < kRounds; ++round) {
        db->Ejecutar("update cntdescarga set booking = 0, lineabooking = 0 where id in (" +
                     std::to_string(nuevos[0]) + ", " + std::to_string(nuevos[1]) + ")");
        for (int p = 0; p < 2; ++p) {
            puestos[p]->Cargar(1);
            puestos[p]->AgregarContenedor(0, nuevos[p], 0, numeros[p], "45R1", "", "");
        }
        std::string resultado[2];
        const auto grabar = [&](int p) {
            try {
                puestos[p]->GrabarContenedores();
                resultado[p] = "grabado";
            } catch (const domain::BookingCambiado&) {
                resultado[p] = "cambiado";
            } catch (const std::exception& error) {
                resultado[p] = error.what();
            }
        };
        std::latch start(2);
        std::thread segundo([&] {
            start.arrive_and_wait();
            grabar(1);
        });
        start.arrive_and_wait();
        grabar(0);
        segundo.join();
        const int ganador = resultado[0] == "grabado" ? 0 : 1;
        const bool unoSolo = resultado[ganador] == "grabado" && resultado[1 - ganador] == "cambiado";
        refused += unoSolo;
        if (!unoSolo && errors.size() < 3) errors.push_back(resultado[0] + " / " + resultado[1]);
        whole += unoSolo && Asignacion(nuevos[ganador]) == "1/10" && Asignacion(nuevos[1 - ganador]) == "0/0";
    }
    EXPECT_EQ(refused, kRounds) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(whole, kRounds);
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
    const std::string asignadas =
        lineastest::Lineas({"select id, numero, lineabooking from cntdescarga", "where booking = 1"});
    const std::vector<std::string> esperadas{
        lineastest::Lineas({"select * from booking", "where id = 1"}),
        asignadas,  // what the save compares with
        lineastest::Lineas({"select * from lineasbooking", "where booking = 1", "order by id"}),
        lineastest::Lineas(
            {"select * from cntdescarga", "where booking = 1", "and lineaBooking = 10"}),
        lineastest::Lineas(
            {"select * from cntdescarga", "where booking = 1", "and lineaBooking = 20"}),
        // The save takes the vessel call and compares what is stored with what was loaded.
        lineastest::Lineas({"update navelos set idBarco = idBarco", "where idBarco = 10"}),
        asignadas,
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
