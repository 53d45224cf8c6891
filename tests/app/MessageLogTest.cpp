/*
 * Checks that LoggingMessageBoxes writes every box and question as one "kind<TAB>text" line to its
 * file. Each question is answered No. Ask without a kind is logged as Confirm and keeps an
 * explicit kind otherwise. A newline inside a text is written as the two characters backslash and
 * n, so each entry stays on one line.
 */
#include "app/MessageLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

TEST(MessageLogTest, EveryBoxAppendsOneLineAndQuestionsAnswerNo) {
    namespace fs = std::filesystem;
    // The process id in the name keeps parallel test processes apart. Removing the file before and
    // after means only this test's lines are compared.
    const fs::path file = fs::temp_directory_path() /
                          ("navelos-log-" + std::to_string(::getpid()) + ".txt");
    fs::remove(file);
    app::LoggingMessageBoxes boxes(file.string());
    boxes.Show(platform::MessageKind::Error, "No se Pudo conectar a Base de datos de Vordal");
    boxes.Show(platform::MessageKind::Information, "Ingreso a DNA Ok");
    EXPECT_FALSE(boxes.Ask("¿Desea reemplazar la lista?"));
    EXPECT_FALSE(boxes.Ask("Digito control no verifica", platform::MessageKind::Error));
    boxes.Show(platform::MessageKind::Error, "dos\nlineas");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Error\tNo se Pudo conectar a Base de datos de Vordal\n"
              "Information\tIngreso a DNA Ok\n"
              "Confirm\t¿Desea reemplazar la lista?\n"
              "Error\tDigito control no verifica\n"
              "Error\tdos\\nlineas\n");
    fs::remove(file);
}

}  // namespace
