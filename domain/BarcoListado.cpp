// The vessel listing print job of a vessel call (Barco::ImprimirListado).
#include <filesystem>
#include <string>
#include <vector>

#include "domain/b_Armador.h"
#include "domain/b_Barco.h"
#include "domain/b_Servicio.h"
#include "foundation/QuelvarPrintXML.h"
#include "foundation/XMLGenDataPacket.h"
#include "platform/RegionalSettings.h"

namespace domain {

namespace {

// The field type every column of these packets is declared with.
constexpr std::uint8_t kString = 2;

// Nine columns, in the order every AddRecord below fills them.
foundation::TXMLGenDataPacket ContainerPacket() {
    foundation::TXMLGenDataPacket packet;
    packet.AddField("NUM", kString, 20);
    packet.AddField("CNT", kString, 100);
    packet.AddField("TIPO", kString, 20);
    packet.AddField("PESO", kString, 20);
    packet.AddField("PRECINTO", kString, 30);
    packet.AddField("IMO", kString, 100);
    packet.AddField("STS", kString, 100);
    packet.AddField("DESTINO", kString, 100);
    packet.AddField("BUQUESALIDA", kString, 100);
    return packet;
}

foundation::TXMLGenDataPacket TotalsPacket() {
    foundation::TXMLGenDataPacket packet;
    for (const char* name : {"ORIGEN", "TIPO", "CANT"}) packet.AddField(name, kString, 50);
    return packet;
}

}  // namespace

// Registers five data files (full and empty lists, their totals and a header) under their data
// names and prints them with the ListadoNavelos template of the current folder, exporting
// ListadoNavelos.pdf there.
void Barco::ImprimirListado(const std::string& nombreBarco, const std::string& viaje, Armador& armador,
                            Servicio& servicio) {
    const std::string folder = std::filesystem::current_path().string();
    foundation::TQuelvarPrintXML job;
    armador.Cargar(idArmador);
    const std::string manifiesto = SqlInt(IDManifiesto);

    // numero and pesoTotal carry over from the full pass to the empty one, so empties are numbered
    // after the last full container and the header's weight covers both.
    int numero = 1;
    double pesoTotal = 0;
    // Each call lists the lines of one indicador; a record with only the port in CNT goes before
    // each run of lines whose pol differs from the previous line's.
    const auto containers = [&](const char* indicador, const char* baseName, const char* dataName) {
        foundation::TXMLGenDataPacket packet = ContainerPacket();
        std::string puerto;
        ForEachRow({"select numero, tamano, pesobruto, precinto01, precinto02, pol, pod, fdest, imo",
                    "from cntdescarga", "where manifiesto = " + manifiesto, std::string("and indicador = ") + indicador},
                   [&] {
                       // In the order of the select list, which the field look-up expects.
                       std::string cnt = Field("numero").AsString();
                       std::string tamano = Field("tamano").AsString();
                       const double peso = Field("pesobruto").AsFloat();
                       std::string precinto = Field("precinto01").AsString() + " " + Field("precinto02").AsString();
                       std::string pol = Field("pol").AsString();
                       std::string fdest = Field("fdest").AsString();
                       std::string imo = Field("imo").AsString();
                       // puerto starts empty, so the first line gets its heading unless its pol is
                       // empty; pols A, A, B give heading A, two lines, heading B, one line.
                       if (pol != puerto) {
                           puerto = pol;
                           packet.AddRecord({"", pol, "", "", "", "", "", "", ""});
                       }
                       // STS and BUQUESALIDA stay empty; the weight is grouped text, while
                       // pesoTotal sums the raw values.
                       packet.AddRecord({SqlInt(numero), std::move(cnt), std::move(tamano), platform::FormatGrouped(peso),
                                         std::move(precinto), std::move(imo), "", std::move(fdest), ""});
                       pesoTotal += peso;
                       ++numero;
                   });
        // The query is closed before the next pass reuses it.
        Close();
        job.DataFiles.AddData(dataName, packet.SaveToFile(baseName));
    };
    containers("1", "Llenos.xml", "XMLLenoBarco");
    containers("0", "Vacios.xml", "XMLVacioBarco");

    const auto totals = [&](const char* indicador, const char* baseName, const char* dataName) {
        foundation::TXMLGenDataPacket packet = TotalsPacket();
        // One record per (pol, tamano) pair with its count of lines, sorted by port and then size.
        ForEachRow({"select pol, tamano, count(*) as cant", "from cntdescarga", "where manifiesto = " + manifiesto,
                    std::string("and indicador = ") + indicador, "group by pol, tamano", "order by pol, tamano"},
                   [&] {
                       packet.AddRecord(
                           {Field("pol").AsString(), Field("tamano").AsString(), Field("cant").AsString()});
                   });
        Close();
        job.DataFiles.AddData(dataName, packet.SaveToFile(baseName));
    };
    totals("1", "TotLlenos.xml", "XMLTotLlenos");
    totals("0", "TotVacios.xml", "XMLTotVacios");

    // Built after both container passes, which set pesoTotal.
    foundation::TXMLGenDataPacket header;
    for (const char* name : {"BUQUE", "VIAJE", "ARMADOR", "SERVICIO", "TOTPESO"}) header.AddField(name, kString, 200);
    header.AddRecord({nombreBarco, viaje, armador.nombre, servicio.ObtenerNombre(idServicio),
                      platform::FormatGrouped(pesoTotal)});
    job.DataFiles.AddData("XMLCabezalBarco", header.SaveToFile("Barco.xml"));

    // Export and template paths use the folder read at the start.
    job.ExportFile = folder + "/ListadoNavelos.pdf";
    job.TemplateFile = folder + "/ListadoNavelos.fr3";
    job.Printers = "-3";
    job.Print("BARCO", false, false);
}

}  // namespace domain
