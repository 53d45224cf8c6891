// A save of 2,000 lines killed at a random moment leaves the manifest with its old lines or its
// new lines, all of them, never a mix.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ListaDescargaDb.h"
#include "app/ListaDescargaFilas.h"
#include "app/ListaDescargaGrabar.h"
#include "foundation/DBobj.h"
#include "platform/NumberText.h"
#include "support/ChildProcess.h"

namespace {

using listatest::Fila;

const std::string kVessel = "KILL TEST";
const std::string kVoyage = "001";
constexpr int kLines = 2000;
constexpr const char* kVersionVariable = "NAVELOS_KILL_TEST_VERSION";

// The rows of version v: their numbers and remarks name the version.
platform::ListItems Rows(int version, bool full) {
    platform::ListItems rows;
    for (int i = full ? 0 : 1; i < kLines; i += 2) {
        rows.push_back(Fila(listatest::Numero("KILU", version * 10000 + i),
                            {"22G1", "12000.5", "2300", "S" + std::to_string(i), "", "CONSIGNATARIO", "MSC", "",
                             "UY MVD", "BR SSZ", "AR BUE", "", "", "V" + std::to_string(version), "NO"}));
    }
    return rows;
}

app::ResultadoGrabacion SaveVersion(listatest::Objetos& objetos, int version) {
    platform::ListItems full = Rows(version, true);
    platform::ListItems empty = Rows(version, false);
    app::ObjetosLista lista = objetos.Lista();
    return app::GrabarListaDescarga(lista, {kVessel, kVoyage, 0}, full, empty);
}

// Runs this test binary's child test, which saves one version; returns its pid.
pid_t StartChild(int version) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    return testsupport::StartProgram(
        {self, "--gtest_filter=ListaDescargaKill.DISABLED_Child", "--gtest_also_run_disabled_tests"},
        {.environment = {std::string(kVersionVariable) + "=" + std::to_string(version)},
         .keepInput = true,
         .output = "/dev/null"});
}

int WaitChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The child: opens the sandbox's databases (its environment is the parent's) and saves.
TEST(ListaDescargaKill, DISABLED_Child) {
    const char* version = std::getenv(kVersionVariable);
    if (version == nullptr) GTEST_SKIP() << "run only by SaveKilledAtRandomMoments";
    listatest::OpenGlobalDatabases(true);
    {
        listatest::Objetos objetos(foundation::DBCarga()->DatabaseName());
        const auto result = SaveVersion(objetos, static_cast<int>(platform::ParseInt(version).value_or(0)));
        EXPECT_EQ(result.estado, app::EstadoGrabacion::Grabada);
    }
    listatest::CloseGlobalDatabases();
}

TEST(ListaDescargaKill, SaveKilledAtRandomMoments) {
    listatest::ListaDb db;
    const int manifest = db.AddManifest(kVessel, kVoyage, 0, 3);
    ASSERT_EQ(SaveVersion(db.objetos(), 0).estado, app::EstadoGrabacion::Grabada);
    const std::string where = "from cntdescarga where manifiesto = " + std::to_string(manifest);

    // Which versions the manifest may hold: the one stored and the one being saved.
    const auto versionsStored = [&] {
        return db.Column("select distinct observaciones " + where);
    };

    // A whole save first, to learn how long one takes.
    const auto start = std::chrono::steady_clock::now();
    const pid_t first = StartChild(1);
    ASSERT_GT(first, 0);
    const int firstStatus = WaitChild(first);
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    ASSERT_EQ(versionsStored(), std::vector<std::string>{"V1"});
    ASSERT_EQ(db.Count(where), kLines);

    std::random_device device;
    const unsigned seed = device();
    std::mt19937 random(seed);
    const auto wholeUs = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    std::uniform_int_distribution<long long> delay(0, wholeUs + wholeUs / 5);
    std::string stored = "V1";
    int committed = 0;
    int wholeLists = 0;
    constexpr int kKills = 20;
    for (int version = 2; version < 2 + kKills; ++version) {
        const long long waitUs = delay(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", version " + std::to_string(version) + ", killed after " +
                     std::to_string(waitUs) + " us of " + std::to_string(wholeUs));
        const pid_t child = StartChild(version);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        ::kill(child, SIGKILL);
        WaitChild(child);

        const std::vector<std::string> versions = versionsStored();
        ASSERT_EQ(versions.size(), 1u);
        const std::string now = versions.front();
        ASSERT_TRUE(now == stored || now == "V" + std::to_string(version)) << now;
        EXPECT_EQ(db.Count(where), kLines);
        EXPECT_EQ(db.Count("from (select distinct numero " + where + ")"), kLines);
        if (now != stored) ++committed;
        stored = now;
        const bool sound = db.Count(where) == kLines && db.Column("pragma integrity_check") == std::vector<std::string>{"ok"};
        EXPECT_TRUE(sound);
        wholeLists += sound;
        // Every master record is there once, with the lines that were committed.
        EXPECT_EQ(db.Count("from cntmaestro"), db.Count("from (select distinct descr from cntmaestro)"));
    }
    RecordProperty("committed", committed);
    std::cout << "[figures] SIGKILL during a " << kLines << "-line save: " << kKills << " kills, " << wholeLists
              << " left a whole list (" << committed << " the new one, " << kKills - committed
              << " the old one), " << kKills - wholeLists << " mixed or damaged" << std::endl;

    // The database takes the next save as usual.
    ASSERT_EQ(SaveVersion(db.objetos(), 9).estado, app::EstadoGrabacion::Grabada);
    EXPECT_EQ(versionsStored(), std::vector<std::string>{"V9"});
}

}  // namespace
