#pragma once
// The system's printers, as the CUPS scheduler lists them (libcups).

#include <string>
#include <vector>

namespace platform {

// The printer names (queues and instances as "queue/instance"), in the scheduler's order; empty
// when no scheduler answers.
std::vector<std::string> PrinterNames();

}  // namespace platform
