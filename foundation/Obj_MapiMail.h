#pragma once
// The mail client: a message (subject, plain-text body, attachments, To, CC and BCC recipients)
// handed to the desktop's mail program. The installed mail clients are the subkeys of
// "SOFTWARE\Clients\Mail" in the machine hive; the preferred one is the per-user setting
// "MailClient". The message opens in the desktop's compose window (`xdg-email`, started with an
// argument vector) so the user can still edit or cancel it. A client whose name contains
// "OUTLOOK" composes through the same window but, as with Outlook, the program cannot tell
// whether the message goes out: composition failures are swallowed and the answer is false.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace foundation {

struct TAttachment {
    std::string path;  // the file to attach
    std::string name;  // the name shown for it
};

class TAttachments {
public:
    TAttachment& Add();
    // An empty name becomes the path; nothing is trimmed or validated.
    void AddFile(const std::string& path, const std::string& name);
    TAttachment& GetItem(int index);
    const TAttachment& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::deque<TAttachment> items_;
};

struct TRecipient {
    std::string address;
    std::string name;
};

class TRecipients {
public:
    TRecipient& Add();
    // Adds the address and the name, both trimmed (an empty name becomes the address); an address
    // that is empty once trimmed adds nothing.
    void AddAddress(const std::string& address, const std::string& name);
    TRecipient& GetItem(int index);
    const TRecipient& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::deque<TRecipient> items_;
};

// The machine hive's key whose subkeys name the installed mail clients.
inline constexpr const char* kMailClientsKey = "SOFTWARE\\Clients\\Mail";

class TMailClient {
public:
    // Reads the installed clients and chooses one: the setting "MailClient" (letter case
    // ignored), else the first listed client; none (-1) when no client is installed.
    TMailClient();

    // Empties the attachments, the body lines and the recipient lists; the subject stays.
    void Clear();
    // Through the compose window, the Outlook way or the plain way by the chosen client's name.
    bool Send();
    // The plain way: true when the compose window took the message. No client installed: an
    // error box and false. A missing attachment, a tool that cannot be started or that ends
    // with a failure throw std::runtime_error with the reason.
    bool SendMAPI();
    // The Outlook way: false always; only a tool that cannot be started throws.
    bool SendOutlook();

    int ClientIndex() const { return clientIndex_; }
    const std::vector<std::string>& ClientNames() const { return clientNames_; }

    std::string Subject;
    std::vector<std::string> Body;  // lines; each is sent followed by CR LF
    TAttachments Attachments;
    TRecipients To;
    TRecipients CC;
    TRecipients BCC;

private:
    // The argument vector of the compose window for the message as it stands.
    std::vector<std::string> ComposeArguments() const;

    int clientIndex_ = -1;
    std::vector<std::string> clientNames_;
};

// The message shown when no mail client is installed.
inline constexpr const char* kSinClienteCorreo =
    "Falta definir el cliente de correo a utilizar (Outlook, Hotmail, Thunderbird, etc)";

// The one mail client of the run; created at start-up (CrearClienteCorreo) or by the first
// SendMail, and then kept: clients installed or chosen later are seen after a restart.
extern std::unique_ptr<TMailClient> oMailClient;
void CrearClienteCorreo();

// The per-user setting of the running program; a program named DURVIA (any letter case) reads
// the settings of VORDAL. Empty when the key or the value is missing.
std::string ReadAppSetting(const std::string& name);

// Fills oMailClient (recipients split at semicolons, the first empty piece ending the list;
// the body as one line; the attachment under its path) and sends it. A failed send throws
// std::runtime_error: "No se puede enviar el email porque no ingreso un destinatario valido.
// Verifique el email." when no recipient was given, else "No se pudo enviar el email. Error: "
// and the reason.
void SendMail(const std::string& subject, const std::string& body, const std::string& recipients,
              const std::string& attachmentPath);

}  // namespace foundation
