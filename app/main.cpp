// navelos: the operations office program of the container terminal.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Sistema de Terminal Maritima"));
    window.show();
    return QApplication::exec();
}
