#pragma once
// The global instances of the domain classes, shared by every dialog. They are empty until
// start-up creates them (CrearObjetos in BDE mode, CrearObjetosADO in ADO mode) right after the
// cargo database has been opened, and live until the process ends.

#include <memory>
#include <string>

namespace foundation {
class TADOConnectionEx;
class TImpQuery;
class TX509Certificate;
class TX509Signer;
}  // namespace foundation

namespace domain {
class NombreBarco;
class Armador;
class Servicio;
class Barco;
class manif;
class ContenedorDescarga;
class MaestroCNT;
class ListaCnt;
class Booking;
class Imo;
class Config;
class recintos;
}  // namespace domain

namespace interchange {
class coarri;
class COPARN;
class TSoapDNA;
}  // namespace interchange

namespace app {

extern std::unique_ptr<domain::NombreBarco> oNombreBarco;
extern std::unique_ptr<domain::Armador> oArmador;
extern std::unique_ptr<domain::Servicio> oServicio;
extern std::unique_ptr<domain::Barco> oBarco;
extern std::unique_ptr<domain::manif> oManif;
extern std::unique_ptr<domain::ContenedorDescarga> oContenedorDescarga;
extern std::unique_ptr<domain::MaestroCNT> oMaestroCNT;
extern std::unique_ptr<foundation::TImpQuery> oQueryAduana;  // BDE mode only; nothing reads it
extern std::unique_ptr<domain::ListaCnt> oListaCnt;
extern std::unique_ptr<domain::Booking> oBooking;
extern std::unique_ptr<domain::Imo> oImo;
extern std::unique_ptr<domain::Config> oConfig;
extern std::unique_ptr<domain::recintos> oRecintos;
// The EDIFACT messages, in both access modes (they need no database): the list editor's
// "Codeco" fills and renders oCoarri; nothing reads oCoparn.
extern std::unique_ptr<interchange::coarri> oCoarri;
extern std::unique_ptr<interchange::COPARN> oCoparn;
// The signer and the signing certificate, shared by both senders and the configuration dialog:
// a certificate set up by one sender serves the other for the rest of the run.
extern std::unique_ptr<foundation::TX509Signer> oX509Signer;
extern std::unique_ptr<foundation::TX509Certificate> oX509Certificate;
// The customs gateway client (its construction tries the "WS" data source and drops a failure).
extern std::unique_ptr<interchange::TSoapDNA> oSoapDNA;
// Whether the signer holds the configured certificate (see PrepararCertificadoFirma).
extern bool oFirmaPreparada;

// BDE mode: every instance on the cargo database name, the customs master query on the customs
// master database name, the terminal configuration loaded last.
void CrearObjetos(const std::string& cargaDatabaseName, const std::string& aduanaDatabaseName);
// ADO mode: every instance on the connection, the configuration loaded last.
void CrearObjetosADO(foundation::TADOConnectionEx& connection);

// Whether the creation ran to its end (every instance exists and the configuration is loaded).
bool ObjetosCreados();
// Frees every instance (in the reverse order of creation) and marks them not created.
void LiberarObjetos();

}  // namespace app
