// navelos: the operations office program of the container terminal.
#include "app/Application.h"
#include "app/RunSwitches.h"
#include "app/Unit1.h"

int main(int argc, char* argv[]) {
    app::TApplication application(argc, argv);
    app::InstallRunServices();

    app::TForm1 mainWindow;
    app::Form1 = &mainWindow;

    mainWindow.showMaximized();
    app::ArrangeQuitWhenIdle(&mainWindow);
    return app::TApplication::exec();
}
