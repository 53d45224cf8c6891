// navelos: the operations office program of the container terminal.
#include "app/Programa.h"

int main(int argc, char* argv[]) { return app::Programa(argc, argv); }
