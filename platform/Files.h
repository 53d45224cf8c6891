#pragma once
// Whole-file writes that never leave half a file behind, and new files with names the system
// makes unique (mkstemps), so that two quick jobs never share a name.

#include <string>
#include <string_view>

namespace platform {

// Creates a new, empty file "<folder>/<prefix>XXXXXX<suffix>" (X: letters and digits chosen by
// the system, the name not taken before) and returns its path. The folder must exist. Throws
// std::runtime_error naming the folder and the reason.
std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix);

// Permissions for WriteFileAtomically: what a newly created file gets from the process (0666
// less the umask), instead of fixed permission bits.
inline constexpr unsigned kModeFromUmask = ~0u;

// Writes the bytes to the path through a temporary file in the same folder, flushed and then
// renamed over the path: readers see the old file or the whole new one, never a part. The file
// gets the permission bits `mode` whatever the umask (0644: an ordinary file other programs read;
// 0600: the user's alone), or with kModeFromUmask those of any new file. The folder must exist.
// Throws std::runtime_error naming the path and the reason; the temporary file is removed.
void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

// A new file of the given bytes under a unique name made as by CreateUniqueFile; nothing reads
// the name before it is returned, so the bytes go straight into it (removed again on failure).
std::string WriteUniqueFile(const std::string& folder, std::string_view prefix, std::string_view suffix,
                            std::string_view bytes);

// Reads the whole file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
