#pragma once
// The port check of the container list editor: every row's ports of loading and discharge and
// its non-empty final destination must be places of the customs place table. The findings go
// to "logcnt.txt" in the user's temporary folder.

#include <functional>
#include <string>
#include <vector>

#include "platform/Items.h"

namespace app {

inline constexpr const char* kArchivoPuertos = "logcnt.txt";

// One line per port not found, rows of the full list first, then those of the empty list; per
// row P.O.L, P.O.D, F.DEST. An empty P.O.L or P.O.D is reported; an empty F.DEST (after
// trimming) is not looked up.
std::vector<std::string> PuertosInvalidos(const platform::ListItems& llenos,
                                          const platform::ListItems& vacios,
                                          const std::function<bool(const std::string&)>& existeLugar);

// Writes the lines, CR LF after each, to <folder>/logcnt.txt: first into a new file of the
// folder, then renamed over any earlier one. Returns the file's path; throws std::runtime_error
// when the file cannot be written.
std::string EscribirArchivoPuertos(const std::string& folder, const std::vector<std::string>& lines);

}  // namespace app
