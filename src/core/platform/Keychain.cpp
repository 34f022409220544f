/*
 * Saves, reads and deletes secrets in the default keyring through libsecret, with a time limit on
 * each call. The three Keychain methods take the same path: build the lookup attributes, start a
 * CallDeadline, open the keyring through a NoPromptService, then create, load or delete items.
 * Every libsecret call on that path gets the deadline's cancellable, and its GError goes to fail,
 * which chooses the KeychainError code. Errors for items that vanished meanwhile are handled
 * apart, by a retry or as an item that is absent.
 */
#include "platform/Keychain.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "base/LinuxPlaces.hpp"

namespace quelvo {
namespace {

// A secret service proxy that refuses every prompt the daemon asks for, so that no call can
// ever put a dialog in front of the operator or wait for one.
struct NoPromptService {
    // GObject treats a pointer to this struct as a pointer to its parent, so the parent must stay
    // the first member; the same holds for the class struct.
    SecretService parent;
};
struct NoPromptServiceClass {
    SecretServiceClass parent_class;
};

GType no_prompt_service_get_type();

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
G_DEFINE_TYPE(NoPromptService, no_prompt_service, SECRET_TYPE_SERVICE)
#pragma GCC diagnostic pop

GQuark noPromptQuark() {
    // A domain of its own, which neither isUnreachable nor isVanishedItem matches: once the
    // keyring is open, a refused prompt ends as `failed` with the refusal text as its reason.
    return g_quark_from_static_string("quelvo-keychain-no-prompt");
}

constexpr const char* kPromptRefused = "The keyring asked for a prompt, which is never shown.";

// Null together with a set error is GLib's form of failure, so the operation that wanted the
// prompt fails at once instead of waiting.
GVariant* refusePromptSync(SecretService*, SecretPrompt*, GCancellable*, const GVariantType*,
                           GError** error) {
    g_set_error_literal(error, noPromptQuark(), 0, kPromptRefused);
    return nullptr;
}

void refusePromptAsync(SecretService* self, SecretPrompt*, const GVariantType*, GCancellable*,
                       GAsyncReadyCallback callback, gpointer userData) {
    // The task carries the refusal to the callback, and refusePromptFinish takes it out again.
    // Only this function's own reference is dropped at the end; GLib holds the task until the
    // callback has run.
    GTask* task = g_task_new(self, nullptr, callback, userData);
    g_task_return_new_error(task, noPromptQuark(), 0, "%s", kPromptRefused);
    g_object_unref(task);
}

GVariant* refusePromptFinish(SecretService*, GAsyncResult* result, GError** error) {
    // The task only ever holds an error, so this returns null and hands the error to the caller.
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void no_prompt_service_init(NoPromptService*) {}

// Replaces the blocking slot and the async pair alike, since a prompt left to the parent class on
// either route could show a dialog.
void no_prompt_service_class_init(NoPromptServiceClass* klass) {
    SecretServiceClass* serviceClass = SECRET_SERVICE_CLASS(klass);
    serviceClass->prompt_sync = refusePromptSync;
    serviceClass->prompt_async = refusePromptAsync;
    serviceClass->prompt_finish = refusePromptFinish;
}

// The schema is static because its address is handed to libsecret. With SECRET_SCHEMA_NONE the
// schema name is part of the match, so changing the name or an attribute would leave items saved
// earlier unfound. The entry with a null name ends the attribute list.
const SecretSchema* genericPasswordSchema() {
    static const SecretSchema schema = {"org.zorvanta.Quelvo.GenericPassword",
                                        SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

template <typename T>
struct GObjectRelease {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease<T>>;

struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorRelease>;

// Cancels the call's GCancellable when the deadline passes, so a daemon that hangs cannot hold
// the caller for the D-Bus default of minutes. The sync calls spin a private main context, so a
// GLib timer could not fire there; a watcher thread can.
class CallDeadline {
  public:
    explicit CallDeadline(std::chrono::milliseconds limit)
        : limit_(limit), cancellable_(g_cancellable_new()), watcher_([this] { watch(); }) {}
    // The flag is set under the lock so that the watcher cannot miss it between testing it and
    // going to sleep. A call that ends early therefore does not wait out the limit, and the join
    // keeps the watcher from touching members that are being destroyed.
    ~CallDeadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    GCancellable* cancellable() const { return cancellable_.get(); }
    bool expired() const { return g_cancellable_is_cancelled(cancellable_.get()); }
    std::chrono::milliseconds limit() const { return limit_; }

  private:
    void watch() {
        std::unique_lock lock(mutex_);
        // Gives false only if the limit ran out with finished_ still unset; a spurious wakeup just
        // goes back to waiting.
        if (!wake_.wait_for(lock, limit_, [this] { return finished_; })) {
            g_cancellable_cancel(cancellable_.get());
        }
    }

    std::chrono::milliseconds limit_;
    GObjectPtr<GCancellable> cancellable_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    // Declared last, so the thread starts after the mutex, condition and flag it uses have been
    // constructed.
    std::thread watcher_;
};

// Sorts out errors that mean the service is absent, gone or silent, which become `unavailable`;
// other errors become `failed`. Codes have meaning only within their domain, so the domain is
// compared first. `error` must not be null.
bool isUnreachable(const GError* error) {
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_DISCONNECTED:
            case G_DBUS_ERROR_NO_REPLY:
            case G_DBUS_ERROR_TIMEOUT:
            case G_DBUS_ERROR_TIMED_OUT:
            case G_DBUS_ERROR_SPAWN_FAILED:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
                return true;
            default:
                return false;
        }
    }
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
}

// The keyring names an item that is gone by the time it is asked about: another client (or the
// daemon re-reading its file) removed it in between.
bool isVanishedItem(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

[[noreturn]] void failLocked(const std::string& action) {
    throw KeychainError(
        KeychainErrorCode::locked,
        linuxPlaces::keyringAtStart + " is locked, so it could not " + action + ".");
}

// Turns a failed call into a KeychainError. `connecting` marks a failure to reach the secret
// service at all, which is always unavailability.
[[noreturn]] void fail(const CallDeadline& deadline, ErrorPtr error, const std::string& action,
                       bool connecting = false) {
    // Tested first because a call cut off by the watcher reports a mere cancellation, which would
    // otherwise come out as `failed`. Any error that arrives after the limit has passed is
    // reported as a timeout too.
    if (deadline.expired()) {
        throw KeychainError(KeychainErrorCode::unavailable,
                            linuxPlaces::keyringAtStart + " did not answer within " +
                                std::to_string(deadline.limit().count()) + " ms while trying to " +
                                action + ".");
    }
    // Catches a keyring that was locked after openUnlockedKeyring had found it open.
    if (error && g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
        failLocked(action);
    }
    // Copies the message, since `error` is freed when the exception leaves this function.
    const std::string reason = error ? error->message : "no reason given";
    if (connecting || (error && isUnreachable(error.get()))) {
        throw KeychainError(
            KeychainErrorCode::unavailable,
            linuxPlaces::keyringAtStart + " could not be reached to " + action + ": " + reason);
    }
    throw KeychainError(KeychainErrorCode::failed,
                        linuxPlaces::keyringAtStart + " could not " + action + ": " + reason);
}

// The default keyring, open and unlocked, for one call.
struct DefaultKeyring {
    GObjectPtr<SecretService> service;
    GObjectPtr<SecretCollection> collection;
};

DefaultKeyring openUnlockedKeyring(const CallDeadline& deadline, const std::string& action) {
    GError* error = nullptr;
    // A fresh proxy per call: its Locked properties are read now, not cached from an earlier
    // call whose change notices were never dispatched. Not SECRET_SERVICE_LOAD_COLLECTIONS: that
    // loads every item of every keyring, and fails when another client deletes one meanwhile.
    GObjectPtr<SecretService> service(static_cast<SecretService*>(static_cast<void*>(
        secret_service_open_sync(no_prompt_service_get_type(), nullptr, SECRET_SERVICE_OPEN_SESSION,
                                 deadline.cancellable(), &error))));
    if (!service) fail(deadline, ErrorPtr(error), action, true);

    GObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                         SECRET_COLLECTION_NONE, deadline.cancellable(), &error));
    // A null collection without an error means that no default keyring is set, so the error has to
    // be tested before the pointer.
    if (error) fail(deadline, ErrorPtr(error), action);
    if (!collection) {
        throw KeychainError(
            KeychainErrorCode::unavailable,
            linuxPlaces::keyringAtStart + " has no default collection to " + action + ".");
    }
    // Refuses instead of unlocking, because unlocking may need a prompt.
    if (secret_collection_get_locked(collection.get())) failLocked(action);
    return {std::move(service), std::move(collection)};
}

struct HashTableRelease {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableRelease>;

// The values go to libsecret as C strings, which end at the first NUL: "a\0b" would name the same
// item as "a". Such text is rejected here, before the callers start a deadline or contact the
// keyring. Empty strings pass.
AttributesPtr attributesFor(const std::string& service, const std::string& account) {
    if (!g_utf8_validate(service.data(), static_cast<gssize>(service.size()), nullptr) ||
        !g_utf8_validate(account.data(), static_cast<gssize>(account.size()), nullptr) ||
        service.find('\0') != std::string::npos || account.find('\0') != std::string::npos) {
        throw KeychainError(KeychainErrorCode::failed,
                            "A saved secret's service and account must be UTF-8 text.");
    }
    return AttributesPtr(secret_attributes_build(
        genericPasswordSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

// Owns the items a search found.
class ItemList {
  public:
    // Takes over the list and one reference to each item in it; null is the empty list.
    explicit ItemList(GList* items) : items_(items) {}
    ~ItemList() { g_list_free_full(items_, g_object_unref); }
    // Leaves the source with null, so the list is freed once.
    ItemList(ItemList&& other) noexcept : items_(std::exchange(other.items_, nullptr)) {}
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ItemList& operator=(ItemList&&) = delete;

    GList* items() const { return items_; }

  private:
    GList* items_;
};

// Returns the matches, or an empty list when there are none, which is not an error. All attempts
// share the caller's deadline: an item that vanishes in attempts 1 and 2 leads to a third search,
// and if that one meets the same error, it is reported as a failure.
ItemList search(const DefaultKeyring& keyring, GHashTable* attributes, SecretSearchFlags flags,
                const CallDeadline& deadline, const std::string& action) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Fresh for each attempt, since GLib expects the error pointer to be null on entry.
        GError* error = nullptr;
        // No SECRET_SEARCH_UNLOCK: finding a locked item must not raise an unlock prompt.
        ItemList found(secret_collection_search_sync(keyring.collection.get(),
                                                     genericPasswordSchema(), attributes, flags,
                                                     deadline.cancellable(), &error));
        if (!error) return found;
        // A result that vanished before it could be read: the search is asked again.
        if (!isVanishedItem(error) || attempt == kAttempts) fail(deadline, ErrorPtr(error), action);
        g_error_free(error);
    }
}

}  // namespace

void Keychain::save(const std::string& service, const std::string& account,
                    std::string_view secret) const {
    const std::string action = "save a password";
    const AttributesPtr attributes = attributesFor(service, account);
    // One limit covers the whole call, so time spent opening the keyring is taken from what
    // remains for storing the item.
    CallDeadline deadline(deadline_);
    const DefaultKeyring keyring = openUnlockedKeyring(deadline, action);

    // The explicit length lets a secret contain NUL bytes.
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                          "application/octet-stream");
    const std::string label = "Zorvanta Quelvo: " + service + " (" + account + ")";
    GError* error = nullptr;
    // With the replace flag, an item with the same attributes is overwritten rather than joined by
    // a second one. The label is only for display and plays no part in lookups.
    GObjectPtr<SecretItem> item(secret_item_create_sync(
        keyring.collection.get(), genericPasswordSchema(), attributes.get(), label.c_str(), value,
        SECRET_ITEM_CREATE_REPLACE, deadline.cancellable(), &error));
    // Released before the check because fail throws and would skip it.
    secret_value_unref(value);
    if (!item) fail(deadline, ErrorPtr(error), action);
}

std::optional<std::string> Keychain::load(const std::string& service,
                                          const std::string& account) const {
    const std::string action = "read a password";
    const AttributesPtr attributes = attributesFor(service, account);
    CallDeadline deadline(deadline_);
    const DefaultKeyring keyring = openUnlockedKeyring(deadline, action);

    // Without SECRET_SEARCH_ALL at most one match comes back, and its secret is not loaded yet;
    // that is a separate request below.
    const ItemList found = search(keyring, attributes.get(), SECRET_SEARCH_NONE, deadline, action);
    if (found.items() == nullptr) return std::nullopt;
    // Borrowed from `found`, which keeps the item alive and releases it.
    auto* item = static_cast<SecretItem*>(found.items()->data);
    if (secret_item_get_locked(item)) failLocked(action);

    GError* error = nullptr;
    if (!secret_item_load_secret_sync(item, deadline.cancellable(), &error)) {
        // An item deleted between the search and this request counts as never found, the same
        // result as an empty search.
        if (isVanishedItem(error)) {
            g_error_free(error);
            return std::nullopt;
        }
        fail(deadline, ErrorPtr(error), action);
    }
    SecretValue* value = secret_item_get_secret(item);
    // There is no GError here, so the message says "no reason given" unless the deadline has
    // passed.
    if (value == nullptr) fail(deadline, nullptr, action);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied by length, which keeps NUL bytes, and before the unref, because the bytes belong to
    // `value`.
    std::string secret(bytes, length);
    secret_value_unref(value);
    return secret;
}

void Keychain::remove(const std::string& service, const std::string& account) const {
    const std::string action = "delete a password";
    const AttributesPtr attributes = attributesFor(service, account);
    CallDeadline deadline(deadline_);
    const DefaultKeyring keyring = openUnlockedKeyring(deadline, action);

    // Asks for all matches, so duplicates go too. With no match the loop does not run and the call
    // succeeds.
    const ItemList found = search(keyring, attributes.get(), SECRET_SEARCH_ALL, deadline, action);
    for (GList* node = found.items(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        // A locked item ends the call with an exception; items deleted in earlier rounds stay
        // deleted.
        if (secret_item_get_locked(item)) failLocked(action);
        GError* error = nullptr;
        if (!secret_item_delete_sync(item, deadline.cancellable(), &error)) {
            if (!isVanishedItem(error)) fail(deadline, ErrorPtr(error), action);
            g_error_free(error);  // gone already, which is what was asked
        }
    }
}

}  // namespace quelvo
