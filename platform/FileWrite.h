#pragma once
// Writing a whole file so that a reader sees either the old file or the new one: the bytes go to
// a temporary file beside it, are flushed to disk, and the temporary file is renamed over it.

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to path (mode 0600 for a new file; the folder must exist). Throws
// std::runtime_error naming the file and the system's reason.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace platform
