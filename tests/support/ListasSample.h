/*
 * Builds two sample documents as strings, each line ended in CR LF by a local lambda. The first is
 * a LISTAS order with a chosen number of container entries, whose values change with the entry's
 * index. The second is a DAE customs request with fixed values.
 */
#pragma once
// A port-authority "LISTAS" document as the list builder writes it: one element per line, each
// line ended by CR LF, a DOCTYPE naming "listas.dtd" and no XML declaration.

#include <string>

namespace testcerts {

// A count of zero or less leaves CONTENEDORES empty, with its opening and closing lines still
// written.
inline std::string ListasSample(int containers) {
    std::string text;
    auto line = [&](const std::string& l) { text += l + "\r\n"; };
    line("<!DOCTYPE LISTAS SYSTEM \"listas.dtd\">");
    line("<LISTAS>");
    line("<ORDEN>");
    line("<OPERUC>219999990019</OPERUC>");
    line("<TPOSER>81</TPOSER>");
    line("<ESCALA>20240315</ESCALA>");
    line("<VIAJE>V123N</VIAJE>");
    line("<MOVIMIENTO>01</MOVIMIENTO>");
    line("<CONTENEDORES>");
    for (int i = 0; i < containers; ++i) {
        // The serial is 100000 plus the index, so index 1 gives 100001. It stays six digits up to
        // index 899999.
        std::string serial = std::to_string(100000 + i);
        // Every index divisible by 3 is an empty container. Index 0 gives 45R1, UO-VACIOS, V,
        // weight 2300 and MTY. Index 1 gives 22G1, UO-LLENOS, C, weight 14301 and H/H.
        const bool full = i % 3 != 0;
        line("<CONTENEDOR>");
        line("<CONTIPO>" + std::string(full ? "22G1" : "45R1") + "</CONTIPO>");
        line("<CONMARCA>MSCU</CONMARCA>");
        line("<CONNRO>" + serial + "</CONNRO>");
        // The check digit is just the index modulo 10, so it has no relation to the serial.
        line("<CONDIG>" + std::to_string(i % 10) + "</CONDIG>");
        line("<UNIOP>" + std::string(full ? "UO-LLENOS" : "UO-VACIOS") + "</UNIOP>");
        line(full ? "<CONESTADO>C</CONESTADO>" : "<CONESTADO>V</CONESTADO>");
        line("<CONTAM>" + std::string(full ? "22" : "45") + "</CONTAM>");
        line("<CONPESO>" + std::to_string(full ? 14300 + i : 2300) + "</CONPESO>");
        line("<CONPRE1>PR" + serial + "</CONPRE1>");
        // The empty optional fields are written as open and close pairs, not as self-closing tags.
        line("<CONPRE2></CONPRE2>");
        line("<CONPRE3></CONPRE3>");
        line("<CONIMO1></CONIMO1>");
        line("<CONIMO2></CONIMO2>");
        line("<CONIMO3></CONIMO3>");
        line("<CONOBS></CONOBS>");
        line(std::string("<CONSTS>") + (full ? "H/H" : "MTY") + "</CONSTS>");
        line("<CONORI>BRSSZ</CONORI>");
        line("<CONDES>UYMVD</CONDES>");
        line("</CONTENEDOR>");
    }
    line("</CONTENEDORES>");
    line("</ORDEN>");
    line("</LISTAS>");
    return text;
}

// A customs request in the DAE namespace (a default namespace on the document element), with
// an accented value and blanks inside a value; lines ended by CR LF.
inline std::string DaeSample() {
    std::string text;
    auto line = [&](const std::string& l) { text += l + "\r\n"; };
    // A default namespace on the root puts every child element in that namespace too.
    line("<DAE xmlns=\"http://www.aduanas.test/LUCIA/DAE\">");
    line("<TipoDocumento>4</TipoDocumento>");
    line("<IdDocumento>219999990019</IdDocumento>");
    line("<FechaHoraDocumentoElectronico>2024-03-05T14:07:09</FechaHoraDocumentoElectronico>");
    line("<CodigoIntercambio>WSConvalidada</CodigoIntercambio>");
    line("<Objeto>");
    line("<Encabezado>");
    line("<TipoDeTransporte>1</TipoDeTransporte>");
    line("<Manifiesto>0315V123N</Manifiesto>");
    line("<Deposito>1683</Deposito>");
    line("</Encabezado>");
    line("<ContenedoresConvalidada>");
    // Blanks around '=' and single quotes here, double quotes in Precinto: both are well-formed
    // attribute forms.
    line("<ContenedorConvalidada NUM = '1'>");
    line("<Identificador>MSCU-100001-1</Identificador>");
    line("<Operacion>A</Operacion>");
    line("<Situacion>C</Situacion>");
    line("<TipoEnvio>81</TipoEnvio>");
    line("<Tamanio>22G1</Tamanio>");
    // The leading blanks are part of the value.
    line("<Peso>  12000.00</Peso>");
    line("<Observacion>Daño leve en la puerta</Observacion>");
    line("<Origen>BR SSZ</Origen>");
    line("<Destino>UY MVD</Destino>");
    line("<Status>H/H</Status>");
    line("<FechaDeDescarga>2024-03-05T09:07:03</FechaDeDescarga>");
    line("<Deposito>1683</Deposito>");
    line("<Calificador>CN</Calificador>");
    line("<Precintos>");
    line("<Precinto NUM = \"1\">");
    line("<Identificador>PR100001</Identificador>");
    line("</Precinto>");
    line("</Precintos>");
    line("</ContenedorConvalidada>");
    line("</ContenedoresConvalidada>");
    line("</Objeto>");
    line("</DAE>");
    return text;
}

}  // namespace testcerts
