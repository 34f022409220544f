/*
 * Takes GLib's shared connection when the address is empty, and otherwise opens a separate one
 * that registers with the bus as a client.
 */
#include "platform/MessageBus.hpp"

namespace quelvo {

GDBusConnection* connectToMessageBus(GBusType type, const std::string& address) {
    if (address.empty()) return g_bus_get_sync(type, nullptr, nullptr);
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

}  // namespace quelvo
