/*
 * Claims the file manager's well-known name on a bus connection of its own and records the URIs
 * that ShowItems calls carry. The constructor connects, registers the object, then requests the
 * name and iterates the main context until the bus has answered. Later calls reach the static
 * handler through the main context too, so nothing is recorded while no one iterates it.
 */
#include "peers/FileManagerStandIn.hpp"

#include <stdexcept>

namespace quelvo::peers {
namespace {

// GDBus checks a call's arguments against this description before passing it on, so onCall can
// unpack them without testing their type.
constexpr const char* introspection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

}  // namespace

void FileManagerStandIn::onCall(GDBusConnection*, const char*, const char*, const char*,
                                const char* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer self) {
    auto& standIn = *static_cast<FileManagerStandIn*>(self);
    if (std::string(method) == "ShowItems") {
        GVariantIter* uris = nullptr;
        const char* startup = nullptr;
        // "&s" borrows the strings from `parameters`, so the iterator alone needs freeing;
        // push_back copies each URI before the call's data goes.
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const char* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) standIn.shown_.push_back(uri);
        g_variant_iter_free(uris);
    }
    // Null sends an empty reply. Without a reply the caller would wait until its own timeout.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

FileManagerStandIn::FileManagerStandIn(const std::string& busAddress) {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        // Copied first, because freeing the error frees its message.
        const std::string reason = error->message;
        g_error_free(error);
        throw std::runtime_error("the file manager stand-in cannot reach its bus: " + reason);
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    static const GDBusInterfaceVTable vtable = {&FileManagerStandIn::onCall, nullptr, nullptr, {}};
    registration_ =
        g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    // The registration holds its own reference to the interface description.
    g_dbus_node_info_unref(node);
    // Used for both outcomes, name acquired and name lost, so either one ends the wait below.
    auto settled = [](GDBusConnection*, const char*, gpointer self) {
        static_cast<FileManagerStandIn*>(self)->settled_ = true;
    };
    ownership_ =
        g_bus_own_name_on_connection(connection_, "org.freedesktop.FileManager1",
                                     G_BUS_NAME_OWNER_FLAGS_NONE, settled, settled, this, nullptr);
    if (!iterateMainContextUntil([this] { return settled_; })) {
        throw std::runtime_error("the file manager stand-in got no answer for its name");
    }
}

FileManagerStandIn::~FileManagerStandIn() {
    // The name goes first, so callers stop finding this peer before its object disappears; both
    // steps still need the connection.
    g_bus_unown_name(ownership_);
    g_dbus_connection_unregister_object(connection_, registration_);
    g_object_unref(connection_);
}

}  // namespace quelvo::peers
