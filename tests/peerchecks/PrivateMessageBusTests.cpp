/*
 * Asks two private buses over GDBus which services they could start and compares the answers by
 * activation mode. The on-demand case needs a service file for org.freedesktop.secrets on the
 * machine.
 */
#include "peers/PrivateMessageBus.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quelvo::peers {
namespace {

// The names the bus at `address` would start a service for.
std::set<std::string> activatableNames(const std::string& address) {
    GError* error = nullptr;
    // The message-bus flag makes GDBus send the Hello call that a bus expects before any other.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        // The empty set also fails the caller's expectation, since both modes want at least one
        // name.
        return {};
    }
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &error);
    std::set<std::string> names;
    if (reply) {
        GVariantIter* iterator = nullptr;
        const gchar* name = nullptr;
        // The iterator is allocated here and has to be freed; the names it lends belong to the
        // reply, so the set copies them before the reply is released.
        g_variant_get(reply, "(as)", &iterator);
        while (g_variant_iter_loop(iterator, "&s", &name)) names.insert(name);
        g_variant_iter_free(iterator);
        g_variant_unref(reply);
    } else {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    g_object_unref(connection);
    return names;
}

TEST(PrivateMessageBus, StartsInstalledServicesOnlyWhenAskedTo) {
    const PrivateMessageBus onDemand(PrivateMessageBus::ServiceActivation::onDemand);
    EXPECT_TRUE(activatableNames(onDemand.address()).count("org.freedesktop.secrets"));

    const PrivateMessageBus never(PrivateMessageBus::ServiceActivation::never);
    // A bus lists its own name as activatable, so a set with just that name means no service can
    // be started.
    EXPECT_EQ(activatableNames(never.address()), std::set<std::string>{"org.freedesktop.DBus"});
    EXPECT_NE(never.address(), onDemand.address());
}

}  // namespace
}  // namespace quelvo::peers
