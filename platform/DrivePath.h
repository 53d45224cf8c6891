#pragma once
// Windows drive paths of the program ("c:\temp\edi.txt") live under one per-user drive root:
// $NAVELOS_DRIVE_ROOT when set, else $XDG_DATA_HOME/navelos/c (XDG_DATA_HOME defaulting to
// ~/.local/share). Every drive letter maps to that one root.

#include <string>
#include <string_view>

namespace platform {

// The drive root, without a trailing slash; created (with its parents) when missing.
std::string DriveRoot();

// "c:\temp\edi.txt" -> "<root>/temp/edi.txt"; "\temp" (the current drive's root) likewise.
// Backslashes become slashes; "." and ".." are resolved without leaving the root. A path
// without a drive (relative, or already a POSIX path) keeps its place, with backslashes
// turned into slashes.
std::string MapDrivePath(std::string_view windowsPath);

}  // namespace platform
