/*
 * Lists the CUPS destinations through libcups, giving an instance as "queue/instance" and skipping
 * nameless entries; the array is freed with the count it came with.
 */
#include "platform/Printers.h"

#include <cups/cups.h>

namespace platform {

std::vector<std::string> PrinterNames() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        std::string name = dests[i].name ? dests[i].name : "";
        if (dests[i].instance) name += std::string("/") + dests[i].instance;
        if (!name.empty()) names.push_back(name);
    }
    cupsFreeDests(count, dests);
    return names;
}

}  // namespace platform
