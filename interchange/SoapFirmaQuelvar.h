#pragma once
// The maker's signing service: its interface, registered at start-up. Nothing in the program
// calls it.

#include <string>

namespace interchange {

inline constexpr const char* kFirmaQuelvarNs = "urn:GetFirmaPortTypeIntf-IGetFirmaPortType";

class IGetFirmaPortType {
public:
    virtual ~IGetFirmaPortType() = default;
    virtual std::string firmarArchivo(const std::string& inputFile) = 0;
    virtual std::string Crear_Parametros(const std::string& inputFile, const std::string& password) = 0;
};

// Registers IGetFirmaPortType (once, however often it is called).
void RegistrarSoapFirmaQuelvar();

}  // namespace interchange
