#pragma once
// Signing a document to be sent, and knowing whether the signature was made: the signer shows
// its own boxes when it fails and hands the document back unsigned, and an unsigned document
// must never leave the program. The dumps of what goes out and comes back, for the support desk.

#include <string>

namespace app {

// The marker file that turns on the dumps: while it exists, both senders leave what they sent
// and received beside it.
inline constexpr const char* kMarcaVolcado = "c:\\temp\\ws.dat";

// Whether the marker file exists.
bool VolcadoActivado();

// Writes a dump (the bytes as they are) to the mapped place of a Windows path beside the marker,
// readable by the user alone, through a temporary file renamed into place. Throws
// std::runtime_error naming the file when it cannot be written.
void Volcar(const char* windowsPath, const std::string& bytes);

// Signs the document (UTF-8 text) with the global signer, without white-space stripping; the
// signed text (ISO-8859-1, no XML declaration) goes to `firmado`. False when the signature
// could not be made.
bool FirmarDocumento(const std::string& documento, std::string& firmado);

// Whether a signed text (ISO-8859-1, no XML declaration) carries the enveloped signature: the
// last element of its document element is an unprefixed XML-Signature "Signature" with a
// signature value.
bool TieneFirma(const std::string& firmado);

}  // namespace app
