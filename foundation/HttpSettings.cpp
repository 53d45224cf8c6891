/*
 * Reads the HTTP-related values of the machine hive under the program's settings key and turns
 * them into request options and base addresses. MachineSettingNumber is the shared numeric reader:
 * it tries an integer value first, then a text of digits, and gives none on anything else or on a
 * SettingsError. HttpOptionsFromSettings joins the INI proxy with the two time-outs.
 * RequiredMachineSetting and MachineSettingBaseUrl serve the outside parties' addresses and throw
 * when one is missing.
 */
#include "foundation/HttpSettings.h"

#include <charconv>
#include <optional>
#include <stdexcept>

#include "foundation/AppSettings.h"
#include "foundation/Funciones.h"
#include "platform/Program.h"
#include "platform/Settings.h"

namespace foundation {

namespace {

// A whole number of seconds from the machine hive.
std::optional<long> Seconds(const char* name) {
    const std::optional<std::int64_t> value = MachineSettingNumber(name);
    // Values outside 1..3600 count as missing, so the caller's default applies: a stored 0 or 7200
    // gives 10 for the connect time-out and 60 for the idle one.
    if (!value || *value < 1 || *value > 3600) return std::nullopt;
    return static_cast<long>(*value);
}

}  // namespace

std::optional<std::int64_t> MachineSettingNumber(const std::string& name) {
    // With an empty program name nothing is read, and every setting counts as missing.
    if (platform::ProgramName().empty()) return std::nullopt;
    const std::string key = SettingsKey();
    try {
        if (auto value = platform::ReadInteger(platform::Hive::LocalMachine, key, name)) return value;
        if (auto text = platform::ReadString(platform::Hive::LocalMachine, key, name)) {
            std::int64_t parsed = 0;
            const std::string trimmed = TrimBlanks(*text);
            const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
            // The whole trimmed text must parse: " 12 " gives 12, while "12s" or a text of blanks
            // gives none.
            if (!trimmed.empty() && error == std::errc() && end == trimmed.data() + trimmed.size()) return parsed;
        }
    } catch (const platform::SettingsError&) {
    }
    return std::nullopt;
}

platform::HttpOptions HttpOptionsFromSettings() {
    platform::HttpOptions options;
    if (auto proxy = ReadProxySettings()) {
        options.proxy = platform::HttpProxy{proxy->host, proxy->port, proxy->user, proxy->password};
    }
    options.connectTimeoutSeconds = Seconds(kHttpConnectTimeoutSetting).value_or(10);
    options.idleTimeoutSeconds = Seconds(kHttpIdleTimeoutSetting).value_or(60);
    return options;
}

std::string RequiredMachineSetting(const std::string& name) {
    const std::string key = SettingsKey();
    std::string value;
    // The value is trimmed, so a value of only blanks is reported as missing, like an absent one.
    if (!platform::ProgramName().empty()) value = TrimBlanks(ReadRegistryString(platform::Hive::LocalMachine, key, name));
    if (value.empty()) {
        throw std::runtime_error("Falta configurar \"" + name + "\" en la configuración del equipo (clave " + key +
                                 " de " + platform::HiveFilePath(platform::Hive::LocalMachine) + ")");
    }
    return value;
}

std::string MachineSettingBaseUrl(const std::string& name, const std::string& defaultScheme) {
    std::string value = RequiredMachineSetting(name);
    if (!defaultScheme.empty() && value.find("://") == std::string::npos) value = defaultScheme + "://" + value;
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace foundation
