#pragma once
// The signing service for mail: its interface, registered at start-up. Nothing in the program
// calls it.

#include <string>

namespace interchange {

inline constexpr const char* kFirmaCorreoNs = "http://firma.quelvar.com/";

class FirmaPortType {
public:
    virtual ~FirmaPortType() = default;
    virtual std::string decirHola(const std::string& nombre) = 0;
    virtual std::string firmarArchivo(const std::string& inputFile) = 0;
};

// Registers FirmaPortType (once, however often it is called).
void RegistrarSoapFirmaCorreo();

}  // namespace interchange
