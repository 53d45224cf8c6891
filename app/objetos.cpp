#include "app/objetos.h"

#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_ContenedorDescarga.h"
#include "domain/b_MaestroCNT.h"
#include "domain/b_Manifiesto.h"
#include "domain/b_NombreBarco.h"
#include "domain/b_Servicio.h"
#include "domain/b_booking.h"
#include "domain/b_config.h"
#include "domain/b_imo.h"
#include "domain/b_listaCnt.h"
#include "domain/ob_recintos.h"
#include "foundation/ImpQuery.h"
#include "foundation/x509cert.h"
#include "interchange/ob_ediCOPARN.h"
#include "interchange/ob_ediCoarri.h"
#include "interchange/UtilSoapDNA.h"

namespace app {

std::unique_ptr<domain::NombreBarco> oNombreBarco;
std::unique_ptr<domain::Armador> oArmador;
std::unique_ptr<domain::Servicio> oServicio;
std::unique_ptr<domain::Barco> oBarco;
std::unique_ptr<domain::manif> oManif;
std::unique_ptr<domain::ContenedorDescarga> oContenedorDescarga;
std::unique_ptr<domain::MaestroCNT> oMaestroCNT;
std::unique_ptr<foundation::TImpQuery> oQueryAduana;
std::unique_ptr<domain::ListaCnt> oListaCnt;
std::unique_ptr<domain::Booking> oBooking;
std::unique_ptr<domain::Imo> oImo;
std::unique_ptr<domain::Config> oConfig;
std::unique_ptr<domain::recintos> oRecintos;
std::unique_ptr<interchange::coarri> oCoarri;
std::unique_ptr<interchange::COPARN> oCoparn;
std::unique_ptr<foundation::TX509Signer> oX509Signer;
std::unique_ptr<foundation::TX509Certificate> oX509Certificate;
std::unique_ptr<interchange::TSoapDNA> oSoapDNA;
bool oFirmaPreparada = false;

namespace {
bool created = false;

// The instances in the order of creation; `Source` is the cargo database name or the connection.
// The bonded areas and the dangerous-goods codes hold no table of their own and run no statement
// when they are made; they are made right before the first instance that is handed them (the
// manifests, the container lines), so every statement runs in the order of the list below.
template <class Source>
void CrearDominio(Source& carga, const std::string* aduana) {
    created = false;
    oNombreBarco = std::make_unique<domain::NombreBarco>(carga);
    oArmador = std::make_unique<domain::Armador>(carga);
    oServicio = std::make_unique<domain::Servicio>(carga);
    oBarco = std::make_unique<domain::Barco>(carga);
    oRecintos = std::make_unique<domain::recintos>(carga);
    oManif = std::make_unique<domain::manif>(carga, *oArmador, *oServicio, *oRecintos);
    oImo = std::make_unique<domain::Imo>(carga);
    oContenedorDescarga = std::make_unique<domain::ContenedorDescarga>(carga, *oImo);
    oMaestroCNT = std::make_unique<domain::MaestroCNT>(carga);
    if (aduana != nullptr) oQueryAduana = std::make_unique<foundation::TImpQuery>(*aduana);
    oListaCnt = std::make_unique<domain::ListaCnt>(carga, *oContenedorDescarga);
    oBooking = std::make_unique<domain::Booking>(carga);
    oConfig = std::make_unique<domain::Config>(carga);
}

// The EDIFACT messages come right after the domain instances, in both access modes.
void CrearMensajes() {
    oCoarri = std::make_unique<interchange::coarri>();
    oCoparn = std::make_unique<interchange::COPARN>();
}

// The signer, then the certificate; neither takes a database.
void CrearFirma() {
    oX509Signer = std::make_unique<foundation::TX509Signer>();
    oX509Certificate = std::make_unique<foundation::TX509Certificate>();
    oFirmaPreparada = false;
}
}  // namespace

void CrearObjetos(const std::string& cargaDatabaseName, const std::string& aduanaDatabaseName) {
    std::string carga = cargaDatabaseName;
    CrearDominio(carga, &aduanaDatabaseName);
    CrearMensajes();
    CrearFirma();
    oSoapDNA = std::make_unique<interchange::TSoapDNA>();
    oConfig->Cargar();
    created = true;
}

void CrearObjetosADO(foundation::TADOConnectionEx& connection) {
    CrearDominio(connection, nullptr);
    CrearMensajes();
    CrearFirma();
    oSoapDNA = std::make_unique<interchange::TSoapDNA>();
    oConfig->Cargar();
    created = true;
}

bool ObjetosCreados() { return created; }

void LiberarObjetos() {
    created = false;
    oFirmaPreparada = false;
    oSoapDNA.reset();
    oX509Certificate.reset();
    oX509Signer.reset();
    oCoparn.reset();
    oCoarri.reset();
    oConfig.reset();
    oBooking.reset();
    oListaCnt.reset();
    oQueryAduana.reset();
    oMaestroCNT.reset();
    oContenedorDescarga.reset();
    oImo.reset();
    oManif.reset();
    oRecintos.reset();
    oBarco.reset();
    oServicio.reset();
    oArmador.reset();
    oNombreBarco.reset();
}

}  // namespace app
