#pragma once
// The Base64 encoder (OpenSSL's).

#include <string>
#include <string_view>

namespace platform {

// Standard Base64 (RFC 4648 alphabet) with "=" padding and no line breaks.
std::string Base64(std::string_view bytes);

}  // namespace platform
