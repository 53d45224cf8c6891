// The embedded database while another program holds its write lock: a save waits as the data
// source says, then the operator is told in plain words that the database is in use by another
// program, and nothing of the save is stored.
#include "AppTestSupport.h"
#include "CargoFixture.h"
#include "FlowTestSupport.h"
#include "app/Unit1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

using apptest::Click;
using apptest::Type;

const std::string kEnUso = "La base de datos está en uso por otro programa";

// "Nombres" > "Nuevo" from the menu, inside the event loop, typing the name and pressing
// "Aceptar". A save that fails leaves the dialog open with the typed name; it is then cancelled
// and `stayedOpen` says so.
void NuevoNombre(app::TForm1& window, const std::string& name, bool* stayedOpen = nullptr) {
    auto driver = apptest::DriveModal({[name, stayedOpen](QWidget* d) {
        Type(d, "edtNombre", name);
        Click(d, "BitBtn1");
        if (stayedOpen) *stayedOpen = d->isVisible();
        if (d->isVisible()) Click(d, "BitBtn2");
    }});
    QTimer::singleShot(0, &window, [&window] {
        window.MenuItem("Nuevo2")->trigger();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
}

TEST(DatabaseInUseTest, ANewNameWhileAnotherProgramHoldsTheWriteLockSaysSoAndStoresNothing) {
    apptest::CargoDatabase db;
    apptest::ScriptedBoxes boxes;
    app::TForm1 window;

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate; insert into NOMBRESNAVELOS values (1, 'DEL OTRO')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    bool stayedOpen = false;
    NuevoNombre(window, "MIO", &stayedOpen);
    EXPECT_TRUE(stayedOpen);  // the typed name is not lost with the refusal
    ASSERT_EQ(boxes.boxes().shown().size(), 1U);
    const auto& box = boxes.boxes().shown()[0];
    EXPECT_EQ(box.kind, platform::MessageKind::Error);
    EXPECT_TRUE(box.text.starts_with(kEnUso)) << box.text;
    EXPECT_NE(box.text.find("database is locked"), std::string::npos) << box.text;  // the driver's text

    // The other program commits: its row alone is stored, no key-only row of the failed save.
    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const auto rows = [&db] {
        return db.Column("select idNombreBarco || '=' || ifnull(NombreBarco, '<NULL>') from NOMBRESNAVELOS "
                         "order by idNombreBarco");
    };
    EXPECT_EQ(rows(), std::vector<std::string>{"1=DEL OTRO"});

    // Once the other program let go, the same save works and takes the next key.
    boxes.boxes().Clear();
    NuevoNombre(window, "MIO");
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1=DEL OTRO", "2=MIO"}));
}

}  // namespace
