/*
 * Builds a mail message in TMailClient and hands it to the desktop compose tool as an argument
 * vector. SendMail is the one-call path: it creates the shared client on first use, clears it,
 * fills the subject, recipients, body and one attachment, then calls Send. The constructor picks
 * the client index once, from the installed mail clients and the MailClient setting. Send uses
 * that index to choose the Outlook way or the plain way, and both ways build their arguments
 * through ComposeArguments. Clear leaves Subject, so each SendMail sets it again.
 */
#include "foundation/Obj_MapiMail.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "platform/AsciiText.h"
#include "platform/Program.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

namespace foundation {

namespace fs = std::filesystem;

std::unique_ptr<TMailClient> oMailClient;

namespace {

constexpr const char* kComposeTool = "xdg-email";

// What the compose tool's exit status means.
std::string ComposeFailure(int status) {
    // Exit statuses 1 to 5 get a fixed reason; any other status, such as 7, gives "xdg-email:
    // terminó con el código 7".
    std::string reason;
    switch (status) {
        case 1: reason = "argumentos no aceptados"; break;
        case 2: reason = "un archivo adjunto no existe"; break;
        case 3: reason = "falta un programa que necesita"; break;
        case 4: reason = "el programa de correo no abrió el mensaje"; break;
        case 5: reason = "sin permiso para leer un archivo"; break;
        default: reason = "terminó con el código " + std::to_string(status); break;
    }
    return std::string(kComposeTool) + ": " + reason;
}

}  // namespace

TAttachment& TAttachments::Add() { return items_.emplace_back(); }

void TAttachments::AddFile(const std::string& path, const std::string& name) {
    TAttachment& item = Add();
    item.path = path;
    item.name = name.empty() ? path : name;
}

TAttachment& TAttachments::GetItem(int index) { return items_.at(static_cast<std::size_t>(index)); }
const TAttachment& TAttachments::GetItem(int index) const {
    return items_.at(static_cast<std::size_t>(index));
}

TRecipient& TRecipients::Add() { return items_.emplace_back(); }

void TRecipients::AddAddress(const std::string& address, const std::string& name) {
    const std::string trimmed = TrimBlanks(address);
    if (trimmed.empty()) return;
    TRecipient& item = Add();
    item.address = trimmed;
    item.name = TrimBlanks(name);
    if (item.name.empty()) item.name = trimmed;
}

TRecipient& TRecipients::GetItem(int index) { return items_.at(static_cast<std::size_t>(index)); }
const TRecipient& TRecipients::GetItem(int index) const {
    return items_.at(static_cast<std::size_t>(index));
}

TMailClient::TMailClient() {
    // The client list is read only here, so clients installed later are not seen by this object.
    clientNames_ = platform::SubKeys(platform::Hive::LocalMachine, kMailClientsKey);
    const std::string preferred = platform::AsciiUpper(ReadAppSetting("MailClient"));
    for (std::size_t i = 0; i < clientNames_.size(); ++i) {
        if (platform::AsciiUpper(clientNames_[i]) == preferred) {
            clientIndex_ = static_cast<int>(i);
            return;
        }
    }
    // When the setting names no installed client, the first listed client is used.
    clientIndex_ = clientNames_.empty() ? -1 : 0;
}

void TMailClient::Clear() {
    Attachments.Clear();
    Body.clear();
    To.Clear();
    CC.Clear();
    BCC.Clear();
}

bool TMailClient::Send() {
    // With no client, this goes to SendMAPI, which shows the error box and returns false.
    if (clientIndex_ < 0) return SendMAPI();
    // Both sides are upper-cased, so any letter case of "Outlook" in the client name picks the
    // Outlook way.
    const std::string name = platform::AsciiUpper(clientNames_[static_cast<std::size_t>(clientIndex_)]);
    if (name.find("OUTLOOK") != std::string::npos) return SendOutlook();
    return SendMAPI();
}

std::vector<std::string> TMailClient::ComposeArguments() const {
    std::vector<std::string> arguments{"--utf8"};
    if (!Subject.empty()) arguments.insert(arguments.end(), {"--subject", Subject});
    std::string body;
    // Each line gets CR LF, so lines "a" and "b" become "a\r\nb\r\n". A single empty line still
    // yields "\r\n" and is passed as --body; only an empty Body omits it.
    for (const std::string& line : Body) body += line + "\r\n";
    if (!body.empty()) arguments.insert(arguments.end(), {"--body", body});
    // Every address goes behind its option, so an address that begins with "-" is never read as
    // an option of the tool.
    for (int i = 0; i < To.Count(); ++i) arguments.insert(arguments.end(), {"--to", To.GetItem(i).address});
    for (int i = 0; i < CC.Count(); ++i) arguments.insert(arguments.end(), {"--cc", CC.GetItem(i).address});
    for (int i = 0; i < BCC.Count(); ++i) arguments.insert(arguments.end(), {"--bcc", BCC.GetItem(i).address});
    for (int i = 0; i < Attachments.Count(); ++i) {
        std::error_code error;
        // When the absolute path cannot be formed, the path is passed as it was given.
        const fs::path full = fs::absolute(Attachments.GetItem(i).path, error);
        arguments.insert(arguments.end(), {"--attach", error ? Attachments.GetItem(i).path : full.string()});
    }
    return arguments;
}

bool TMailClient::SendMAPI() {
    if (clientIndex_ < 0) {
        ShowError(kSinClienteCorreo);
        return false;
    }
    // Every attachment is checked before the tool starts, so a missing or empty path throws
    // without opening a window.
    for (int i = 0; i < Attachments.Count(); ++i) {
        const std::string& path = Attachments.GetItem(i).path;
        std::error_code error;
        if (path.empty() || !fs::is_regular_file(path, error)) {
            throw std::runtime_error("No existe el archivo adjunto \"" + path + "\"");
        }
    }
    // A negative status means the tool could not be started; any other nonzero status is one of
    // its own failures.
    const int status = platform::CurrentProcessRunner().Run(kComposeTool, ComposeArguments());
    if (status < 0) throw std::runtime_error(std::string("No se pudo iniciar ") + kComposeTool);
    if (status != 0) throw std::runtime_error(ComposeFailure(status));
    return true;
}

bool TMailClient::SendOutlook() {
    // Only a start failure is checked; the tool's exit status is ignored here.
    if (platform::CurrentProcessRunner().Run(kComposeTool, ComposeArguments()) < 0) {
        throw std::runtime_error(std::string("No se pudo iniciar ") + kComposeTool);
    }
    // Whatever the compose window did with the message, the program cannot tell whether the
    // user sends it.
    return false;
}

void CrearClienteCorreo() {
    if (!oMailClient) oMailClient = std::make_unique<TMailClient>();
}

std::string ReadAppSetting(const std::string& name) {
    std::string program = platform::ProgramName();
    if (platform::AsciiUpper(program) == "DURVIA") program = "VORDAL";
    // An empty program name returns empty without reading any setting.
    if (program.empty()) return {};
    return ReadSetting(name, program);
}

void SendMail(const std::string& subject, const std::string& body, const std::string& recipients,
              const std::string& attachmentPath) {
    CrearClienteCorreo();
    TMailClient& client = *oMailClient;
    client.Clear();
    client.Subject = subject;

    std::string rest = recipients;
    std::string piece = GetToken(rest, 1, ';', false);
    while (!piece.empty()) {
        // AddAddress trims the piece, so a piece of only blanks adds no recipient but does not end
        // the loop.
        client.To.AddAddress(piece, piece);
        // This removes the piece and its separator. For "a@x;b@y", 4 characters go first, leaving
        // "b@y". The min keeps the last erase within the string.
        rest.erase(0, std::min(rest.size(), piece.size() + 1));
        piece = GetToken(rest, 1, ';', false);
    }
    client.Body.push_back(body);
    // The attachment is added even when attachmentPath is empty, and SendMAPI then refuses that
    // empty path.
    client.Attachments.AddFile(attachmentPath, "");

    try {
        client.Send();
    } catch (const std::exception& error) {
        // An empty To list does not stop Send. It only chooses which message replaces the error
        // once Send has thrown.
        if (client.To.Count() == 0) {
            throw std::runtime_error(
                "No se puede enviar el email porque no ingreso un destinatario valido. Verifique el email.");
        }
        throw std::runtime_error(std::string("No se pudo enviar el email. Error: ") + error.what());
    }
}

}  // namespace foundation
