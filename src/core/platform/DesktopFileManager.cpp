/*
 * Turns a path into a file URI, asks the file manager over the session bus to show it, and reports
 * whether a reply came back. The call blocks its thread until the reply, an error or the timeout.
 */
#include "platform/DesktopFileManager.hpp"

#include <utility>

#include "platform/MessageBus.hpp"

namespace quelvo {

DesktopFileManager::DesktopFileManager(std::string busAddress)
    : busAddress_(std::move(busAddress)) {}

bool DesktopFileManager::showItem(const std::filesystem::path& file) const {
    // Gives null for a path that is not absolute, so a relative one fails before the bus is
    // contacted.
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return false;
    GDBusConnection* bus = connectToMessageBus(G_BUS_TYPE_SESSION, busAddress_);
    GVariant* reply = nullptr;
    if (bus) {
        const gchar* items[] = {uri, nullptr};
        // The call consumes the floating argument variant, so only the reply needs releasing here.
        reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""),
            nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, nullptr, nullptr);
        // A bus of our own is closed with us; the shared session bus stays open.
        if (!busAddress_.empty()) g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    g_free(uri);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace quelvo
