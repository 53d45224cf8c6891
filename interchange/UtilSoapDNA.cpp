/*
 * Posts requests to the customs gateway. Send trims the credentials and converts the lines to
 * Windows-1252. It then encodes them as a form body, or zips them for TELEDESP, picks the endpoint
 * from the fixed service table, and stores the answer with its Content-Type. The constructor opens
 * the "WS" data source on a detached thread with a bounded wait, so a stalled driver cannot hold
 * up start-up. ZipOneEntry builds its archive entirely in memory through libzip.
 */
#include "interchange/UtilSoapDNA.h"

#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/ADOConnectionEx.h"
#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "foundation/HttpSettings.h"
#include "platform/AsciiText.h"
#include "platform/CodePage.h"
#include "platform/HttpClient.h"
#include "platform/Odbc.h"

namespace interchange {

namespace {

constexpr const char* kTeledesp = "TELEDESP";
constexpr std::uint32_t kArchiveAttribute = 0x20;
// The default database password, as every connection of the program sends it.
constexpr const char* kDefaultPassword = "tidewords";

// The Windows-1252 bytes of UTF-8 text. A character the code page lacks would change the bytes
// customs decodes (and a signature over them): it stops the send instead of becoming "?".
std::string Windows1252(const std::string& utf8) {
    // Converting back and comparing catches any character the code page lacks, however the
    // converter substitutes it.
    std::string bytes = platform::FromUtf8(utf8, platform::CodePage::Windows1252);
    if (platform::ToUtf8(bytes, platform::CodePage::Windows1252) != utf8) {
        throw std::runtime_error(
            "El texto a enviar a la pasarela de Aduanas tiene caracteres que Windows-1252 no "
            "representa");
    }
    return bytes;
}

// "http://host[:port]" from a host setting; a value that already names a scheme is kept.
std::string BaseUrl(const char* setting) { return foundation::MachineSettingBaseUrl(setting, "http"); }

// Compares exactly, so callers pass the name already upper-cased. Returns nullptr for an unknown
// service.
const GatewayService* FindService(const std::string& upper) {
    for (const GatewayService& row : GatewayServices()) {
        if (row.service == upper) return &row;
    }
    return nullptr;
}

struct ZipFree {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

[[noreturn]] void ZipFailure(const char* what, zip_error_t* error) {
    // A null error leaves the reason empty, so the message ends after the colon.
    const std::string reason = error != nullptr ? zip_error_strerror(error) : "";
    throw std::runtime_error(std::string("No se pudo armar el zip (") + what + "): " + reason);
}

}  // namespace

const std::vector<GatewayService>& GatewayServices() {
    static const std::vector<GatewayService> services = {
        {"CONVALIDADA", "asconvalida", DesaKind::None},
        {kTeledesp, "asteledesp", DesaKind::Gateway},
    };
    return services;
}

std::string ZipOneEntry(const std::string& entryName, std::string_view content) {
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, ZipSourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) ZipFailure("buffer", &error);
    std::unique_ptr<zip_t, ZipFree> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) ZipFailure("open", &error);
    // Without the extra reference, zip_close would free the buffer and the archive bytes could not
    // be read back.
    zip_source_keep(buffer.get());  // the archive takes one reference, we keep ours

    zip_source_t* entry = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
    if (entry == nullptr) ZipFailure("entry", zip_get_error(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), entryName.c_str(), entry, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A failed add leaves the entry source with the caller, so it is freed here.
        zip_source_free(entry);
        ZipFailure("add", zip_get_error(archive.get()));
    }
    if (zip_file_set_external_attributes(archive.get(), static_cast<zip_uint64_t>(index), 0,
                                         ZIP_OPSYS_DOS, kArchiveAttribute) < 0) {
        ZipFailure("attributes", zip_get_error(archive.get()));
    }
    // On failure the archive is still open, and the unique_ptr discards it.
    if (zip_close(archive.get()) < 0) ZipFailure("close", zip_get_error(archive.get()));
    archive.release();  // closed: freed by zip_close

    // The buffer now holds the complete archive, which is read out in 8 KiB chunks.
    if (zip_source_open(buffer.get()) < 0) ZipFailure("read", zip_source_error(buffer.get()));
    std::string bytes;
    char chunk[8192];
    zip_int64_t n = 0;
    while ((n = zip_source_read(buffer.get(), chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    zip_source_close(buffer.get());
    // A negative count from the last read means the loop stopped on an error rather than at the
    // end.
    if (n < 0) ZipFailure("read", zip_source_error(buffer.get()));
    return bytes;
}

std::string GatewayEndpoint(const std::string& service, bool development) {
    const GatewayService* row = FindService(platform::AsciiUpper(service));
    if (row == nullptr) return {};
    // Lazy, so a case that never needs the production host, such as None or TestHost, never reads
    // GatewayHost and cannot throw for it.
    const auto production = [row] { return BaseUrl(kGatewayHostSetting) + "/soap/" + row->program + ".exe"; };
    if (!development) return production();
    switch (row->desa) {
        case DesaKind::Gateway: return production() + "/desa";
        case DesaKind::TestHost:
            return BaseUrl(kGatewayTestHostSetting) + "/ws/" + row->program + ".exe/desa";
        case DesaKind::Production: return production();
        case DesaKind::None: return {};
    }
    return {};
}

namespace {

// The opening of "WS", run beside start-up: a driver may keep a server that accepts the
// connection but never answers beyond its login time-out (the MariaDB driver waits for the
// server's greeting without one). Start-up waits a bounded time; an opening that is still out
// then is abandoned, and the thread drops its connection whenever the driver gives up.
struct AperturaWs {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::unique_ptr<foundation::TADOConnectionEx> connection;
};

std::unique_ptr<foundation::TADOConnectionEx> AbrirWs() {
    // Shared so the state outlives this call when the wait times out. The thread's copy keeps it
    // alive until the thread finishes.
    auto state = std::make_shared<AperturaWs>();
    std::thread([state] {
        std::unique_ptr<foundation::TADOConnectionEx> connection;
        try {
            connection = std::make_unique<foundation::TADOConnectionEx>();
            connection->SetName("__base_ado");
            connection->LoginPrompt = false;
            connection->SetConnectionString(std::string("Provider=MSDASQL.1;Password=") + kDefaultPassword +
                                            ";Persist Security Info=True;User ID=sysdba;Data Source=WS");
            connection->Connection().SetLoginTimeout(kWsLoginTimeoutSeconds);
            connection->Open();
        } catch (...) {
            // Any failure, including a throw from Open, becomes a null connection instead of
            // escaping the thread.
            connection.reset();
        }
        std::lock_guard lock(state->mutex);
        // If start-up has stopped waiting, this connection is destroyed with the state when the
        // thread's reference goes.
        state->connection = std::move(connection);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // With kWsLoginTimeoutSeconds at 4, start-up waits at most 5 seconds. The predicate also
    // ignores spurious wake-ups.
    if (!state->done.wait_for(lock, std::chrono::seconds(kWsLoginTimeoutSeconds + 1),
                              [&state] { return state->finished; })) {
        return nullptr;  // still out: left to its thread
    }
    return std::move(state->connection);
}

}  // namespace

TSoapDNA::TSoapDNA() {
    try {
        baseAdo_ = AbrirWs();
    } catch (...) {
        // Catches what AbrirWs itself may throw, such as failing to create the thread or allocate
        // the state.
        baseAdo_.reset();  // start-up goes on without the data source
    }
    if (!baseAdo_) return;
    try {
        cons_ = std::make_unique<platform::odbc::Statement>(baseAdo_->Connection());
    } catch (...) {
        cons_.reset();
    }
}

TSoapDNA::~TSoapDNA() {
    // The explicit order holds whatever order the members are declared in.
    cons_.reset();  // the statement goes before its connection
    baseAdo_.reset();
}

bool TSoapDNA::WsConectado() const { return baseAdo_ && baseAdo_->Connected(); }

void TSoapDNA::Send(const std::string& service, std::vector<std::string>& data,
                    const std::string& user, const std::string& password, std::string& response) {
    response.clear();
    // Cleared first, so a throw further down leaves both empty.
    lastContentType_.clear();
    const bool development = foundation::IsDevelopmentMode();
    platform::HttpOptions options = foundation::HttpOptionsFromSettings();

    const std::string usuario = foundation::TrimBlanks(user);
    const std::string clave = foundation::TrimBlanks(password);
    if (!usuario.empty() && !clave.empty()) {
        // The credentials travel in the User-Agent header. For example, user "u" and password "p"
        // give "BASIC dTpw".
        options.userAgent = "BASIC " + Base64(Windows1252(usuario + ":" + clave));
    }

    const std::string nombre = platform::AsciiUpper(service);
    std::string text;
    // Every line, the last included, ends with CR LF before conversion.
    for (const std::string& line : data) text += line + "\r\n";
    const std::string bytes = Windows1252(text);

    std::string body;
    std::vector<platform::HttpPart> parts;
    if (nombre == kTeledesp) {
        // The entry is named "TELEDESP.xml", while the multipart part and its file name use
        // ".XML".
        const std::string zip = ZipOneEntry(nombre + ".xml", bytes);
        parts.push_back({nombre + ".XML", nombre + ".XML", "application/octet-stream", zip});
    } else {
        // Form services send the whole request as one URL-encoded Base64 value with no field name.
        body = foundation::URLEncode(Base64(bytes));
    }
    // Done before the endpoint check, so data is replaced even when nothing is posted.
    data.assign(1, body);

    const std::string url = GatewayEndpoint(nombre, development);
    // For an unknown service or one with no development endpoint, returns with response and
    // content type both empty.
    if (url.empty()) return;
    const platform::HttpResponse answer =
        nombre == kTeledesp ? platform::HttpPostMultipart(url, parts, options)
                            : platform::HttpPost(url, body, "application/x-www-form-urlencoded", options);
    // The body is kept as raw bytes, and LastContentType tells the caller its charset.
    response = answer.body;
    lastContentType_ = answer.contentType;
}

}  // namespace interchange
