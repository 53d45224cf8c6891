// New keys at the top of the integer range: every keyed table takes its largest key plus one up
// to 2147483647 and then refuses a new row with a message naming the table; nothing is stored,
// and no key is ever negative or wrapped.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DomainDb.h"
#include "domain/ClaveNueva.h"
#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"

namespace domaintest {
namespace {

// One keyed table: its name and key column, and how its class stores a new row on a connection
// (returning the key the row class holds afterwards).
struct TablaConClave {
    std::string table, key;
    std::function<int(foundation::TADOConnectionEx&)> saveNew;
};

template <class Names>
int NewName(foundation::TADOConnectionEx& c) {
    Names names(c);
    names.Limpiar();
    names.nombre = "NUEVO";
    try {
        names.Grabar();
    } catch (...) {
        EXPECT_EQ(names.id, 0);
        throw;
    }
    return names.id;
}

const std::vector<TablaConClave>& Tablas() {
    static const std::vector<TablaConClave> tables{
        {"NOMBRESNAVELOS", "idNombreBarco", NewName<domain::NombreBarco>},
        {"armadores", "idArmador", NewName<domain::Armador>},
        {"servicios", "idServicio", NewName<domain::Servicio>},
        {"navelos", "idBarco",
         [](foundation::TADOConnectionEx& c) {
             domain::Barco barco(c);
             barco.Limpiar();
             barco.Viaje = "NUEVO";
             try {
                 barco.Grabar();
             } catch (...) {
                 EXPECT_EQ(barco.idBarco, 0);
                 throw;
             }
             return barco.idBarco;
         }},
        {"cntdescarga", "id",
         [](foundation::TADOConnectionEx& c) {
             domain::Imo imos(c);
             domain::ContenedorDescarga lineas(c, imos);
             lineas.Limpiar();
             lineas.numero = "NUEVO";
             try {
                 lineas.Grabar();
             } catch (...) {
                 EXPECT_EQ(lineas.id, 0);
                 throw;
             }
             return lineas.id;
         }},
        {"cntmaestro", "id",
         [](foundation::TADOConnectionEx& c) {
             domain::MaestroCNT maestro(c);
             maestro.Limpiar();
             maestro.Descr = "NUEVO";
             try {
                 maestro.Grabar();
             } catch (...) {
                 EXPECT_EQ(maestro.id, 0);
                 throw;
             }
             return maestro.id;
         }},
    };
    return tables;
}

class ClaveNuevaTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        // The owned tables, as the classes create them at start-up.
        domain::NombreBarco nombres(db().ado());
        domain::Armador armadores(db().ado());
        domain::Servicio servicios(db().ado());
        domain::Barco barcos(db().ado());
        domain::Imo imos(db().ado());
        domain::ContenedorDescarga lineas(db().ado(), imos);
    }

    void InsertKey(const TablaConClave& t, long long key) {
        db().Exec("insert into " + t.table + " (" + t.key + ") values (" + std::to_string(key) + ")");
    }
    std::vector<std::string> Keys(const TablaConClave& t) {
        return db().Column("select " + t.key + " from " + t.table + " order by " + t.key);
    }
};

TEST_P(ClaveNuevaTest, TheLastKeyOfTheRangeIsTakenAndTheNextNewRowIsRefusedNamingTheTable) {
    for (const TablaConClave& t : Tablas()) {
        SCOPED_TRACE(t.table);
        InsertKey(t, 5);
        InsertKey(t, 2147483646);
        EXPECT_EQ(t.saveNew(db().ado()), 2147483647);

        const auto before = Keys(t);
        EXPECT_EQ(before, (std::vector<std::string>{"5", "2147483646", "2147483647"}));
        try {
            t.saveNew(db().ado());
            ADD_FAILURE() << "a new row was stored";
        } catch (const domain::ClaveFueraDeRango& e) {
            EXPECT_EQ(e.tabla(), t.table);
            EXPECT_EQ(std::string(e.what()),
                      "La tabla " + t.table + " no admite filas nuevas: su mayor clave es 2147483647 "
                      "y la columna admite claves hasta 2147483647.");
        }
        // Nothing stored, and a second try is refused the same way (no wrapped key in between).
        EXPECT_THROW(t.saveNew(db().ado()), domain::ClaveFueraDeRango);
        EXPECT_EQ(Keys(t), before);
    }
}

// Keys written by other software: a largest key beyond the int range (SQLite's integer column
// holds 64 bits) is refused, not cut to 32 bits; when every stored key is negative the new key
// is 1, never 0 or negative.
TEST_P(ClaveNuevaTest, KeysOutsideTheRangeAreNeverCutAndNoNewKeyIsBelowOne) {
    for (const TablaConClave& t : Tablas()) {
        SCOPED_TRACE(t.table);
        InsertKey(t, -7);
        EXPECT_EQ(t.saveNew(db().ado()), 1);
        if (db().product() == Product::SQLite) {
            InsertKey(t, 4294967296LL + 41);  // 32 bits of it read 41
            EXPECT_THROW(t.saveNew(db().ado()), domain::ClaveFueraDeRango);
            EXPECT_EQ(Keys(t), (std::vector<std::string>{"-7", "1", "4294967337"}));
        }
    }
}

TEST(ClaveSiguiente, TheNextKeyOrARefusal) {
    EXPECT_EQ(domain::ClaveSiguiente("t", 0), 1);
    EXPECT_EQ(domain::ClaveSiguiente("t", -2147483648LL), 1);
    EXPECT_EQ(domain::ClaveSiguiente("t", 41), 42);
    EXPECT_EQ(domain::ClaveSiguiente("t", 2147483646), 2147483647);
    EXPECT_THROW(domain::ClaveSiguiente("t", 2147483647), domain::ClaveFueraDeRango);
    EXPECT_THROW(domain::ClaveSiguiente("t", 9223372036854775807LL), domain::ClaveFueraDeRango);
}

DOMAIN_TEST_SUITE(ClaveNuevaTest);

}  // namespace
}  // namespace domaintest
