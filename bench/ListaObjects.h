#pragma once
// The domain objects the container list works with, on one cargo database (BDE name), built as
// the program builds them: the line objects create the line tables when they are missing.

#include <string>

#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_imo.h"
#include "domain/ob_recintos.h"

namespace bench {

struct ListaObjects {
    explicit ListaObjects(const std::string& cargo)
        : armador(cargo), servicio(cargo), recintos(cargo), nombreBarco(cargo), barco(cargo),
          manif(cargo, armador, servicio, recintos), imo(cargo), linea(cargo, imo), maestro(cargo) {}
    domain::Armador armador;
    domain::Servicio servicio;
    domain::recintos recintos;
    domain::NombreBarco nombreBarco;
    domain::Barco barco;
    domain::manif manif;
    domain::Imo imo;
    domain::ContenedorDescarga linea;
    domain::MaestroCNT maestro;
};

}  // namespace bench
