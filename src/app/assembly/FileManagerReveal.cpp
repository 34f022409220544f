/*
 * Sends an asynchronous ShowItems call over a bus connection that is opened on first use and then
 * kept. The state needed for the fallback travels with the call and comes back in the answer
 * callback. Both a missing bus and a failed call end in opening the parent folder through the
 * fallback opener.
 */
#include "assembly/FileManagerReveal.hpp"

#include <cstdio>
#include <utility>

namespace quelvo {

namespace {

constexpr const char* service = "org.freedesktop.FileManager1";
constexpr const char* objectPath = "/org/freedesktop/FileManager1";
// A file manager that is started on demand may take a while to answer its first call.
constexpr int answerTimeoutMs = 10'000;

// Holds its own share of the opener and a copy of the path, so the answer can still fall back
// after the revealer is gone.
struct PendingReveal {
    std::shared_ptr<UrlOpener> fallback;
    std::filesystem::path item;
};

void openContainingFolder(const PendingReveal& reveal) {
    reveal.fallback->openFolder(reveal.item.parent_path());
}

void onAnswer(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the ownership that `reveal` released into the call; GIO runs this callback once,
    // also when the call times out, so the state is freed on every path.
    std::unique_ptr<PendingReveal> reveal(static_cast<PendingReveal*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // A reply of whatever content counts as success. Without one GIO has set `error`, which is why
    // it can be read below.
    if (reply) {
        g_variant_unref(reply);
        return;
    }
    std::fprintf(stderr, "The file manager did not show the item: %s\n", error->message);
    g_error_free(error);
    openContainingFolder(*reveal);
}

std::string fileUri(const std::filesystem::path& item) {
    GFile* file = g_file_new_for_path(item.c_str());
    char* uri = g_file_get_uri(file);
    std::string text = uri;
    g_free(uri);
    g_object_unref(file);
    return text;
}

}  // namespace

FileManagerReveal::FileManagerReveal(std::shared_ptr<UrlOpener> fallback, std::string busAddress)
    : fallback_(std::move(fallback)), busAddress_(std::move(busAddress)) {}

FileManagerReveal::~FileManagerReveal() {
    if (connection_) g_object_unref(connection_);
}

GDBusConnection* FileManagerReveal::connection() {
    // Only a successful connection is kept, so after a failure the next reveal tries to connect
    // again.
    if (connection_) return connection_;
    GError* error = nullptr;
    if (busAddress_.empty()) {
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    } else {
        connection_ = g_dbus_connection_new_for_address_sync(
            busAddress_.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    }
    if (!connection_) {
        std::fprintf(stderr, "No session bus for the file manager: %s\n", error->message);
        g_error_free(error);
    }
    return connection_;
}

void FileManagerReveal::reveal(const std::filesystem::path& item) {
    auto pending = std::make_unique<PendingReveal>(PendingReveal{fallback_, item});
    GDBusConnection* bus = connection();
    if (!bus) {
        openContainingFolder(*pending);
        return;
    }
    const std::string uri = fileUri(item);
    // GLib reads the string array up to its null entry, so the terminator must stay.
    const char* uris[] = {uri.c_str(), nullptr};
    g_dbus_connection_call(bus, service, objectPath, service, "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           answerTimeoutMs, nullptr, &onAnswer, pending.release());
}

}  // namespace quelvo
