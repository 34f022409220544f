#pragma once

#include <gio/gio.h>

#include <string>

namespace quelvo {

// A connection to the bus of `type`, or, when `address` is given, to the bus there (a test's
// own); null when none can be had. The caller owns the connection.
GDBusConnection* connectToMessageBus(GBusType type, const std::string& address);

}  // namespace quelvo
