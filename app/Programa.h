#pragma once
// The main block of the program, as a function so that it runs the same in the executable and in
// tests: application object, main window, start-up form, the dialogs created at start-up, and
// the message loop.

#include <QDialog>

#include <memory>
#include <vector>

namespace app {

// The dialogs the main block creates after the start-up form, each into its global form
// variable, in their fixed order. Their creation handlers run now; they are never shown (every
// menu handler creates its dialog afresh).
std::vector<std::unique_ptr<QDialog>> CrearFormulariosIniciales(QWidget* owner);

// The whole program; returns the process exit code.
int Programa(int argc, char* argv[]);

}  // namespace app
