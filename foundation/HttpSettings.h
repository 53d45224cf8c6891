#pragma once
// What every HTTP exchange of the program takes from the settings: the proxy of the INI files,
// the time-outs of the machine hive, and the addresses of the outside parties, which live in
// the machine hive under the program's key and have no default.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/HttpClient.h"

namespace foundation {

// Machine settings (under the program's key) for the time-outs, in seconds: "HttpConnectTimeout"
// (default 10) and "HttpIdleTimeout" (no byte moving for that long; default 60). A value that is
// not a whole number from 1 to 3600 counts as missing.
inline constexpr const char* kHttpConnectTimeoutSetting = "HttpConnectTimeout";
inline constexpr const char* kHttpIdleTimeoutSetting = "HttpIdleTimeout";

// The options of a request: the proxy of the INI files (none when not configured) and the
// time-outs of the machine hive.
platform::HttpOptions HttpOptionsFromSettings();

// A whole number among the machine settings (under the program's key), stored as an integer or
// as its digits in a text (blanks around them allowed). None when it is missing, is anything
// else, or the settings cannot be read.
std::optional<std::int64_t> MachineSettingNumber(const std::string& name);

// A machine setting that must be there (an outside party's address): its value, trimmed.
// Throws std::runtime_error naming the setting and the settings file when it is missing or empty.
std::string RequiredMachineSetting(const std::string& name);

// The base address an outside party's host setting gives (RequiredMachineSetting): without the
// slashes at its end, and with "<defaultScheme>://" put before a value that names no scheme (a
// host or host:port) unless defaultScheme is empty.
std::string MachineSettingBaseUrl(const std::string& name, const std::string& defaultScheme);

}  // namespace foundation
