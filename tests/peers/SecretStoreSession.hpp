#pragma once

#include <memory>
#include <optional>
#include <string>

#include "peers/ChildProcess.hpp"
#include "peers/PrivateMessageBus.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::peers {

// A freedesktop secret service with an unlocked default keyring for keychain tests. It uses the
// session's own when one answers (scripts/with-test-session starts one); otherwise, or when told
// to, it starts a private session bus and gnome-keyring with private XDG folders and points
// DBUS_SESSION_BUS_ADDRESS at them, and stops both when it ends.
//
// GLib keeps the first session bus a process connects to, so a private one takes effect only
// when it is created before anything in the process used the session bus.
class SecretStoreSession {
  public:
    enum class Daemons {
        reuseWhenReady,
        startOwn,
        // A private session bus on which no secret service runs or can be started.
        busWithoutSecretService,
    };

    // The password of the keyring it starts (and of the one the test session starts).
    static constexpr const char* kPassword = "quelvo-test";

    explicit SecretStoreSession(Daemons daemons = Daemons::reuseWhenReady);
    ~SecretStoreSession();
    SecretStoreSession(const SecretStoreSession&) = delete;
    SecretStoreSession& operator=(const SecretStoreSession&) = delete;

    bool startedOwnDaemons() const { return bus_ != nullptr; }

    // Locks the default keyring, as the screen locker or the user would.
    void lockDefaultKeyring();
    // Unlocks it again with kPassword, without a prompt.
    void unlockDefaultKeyring();

  private:
    void startKeyring(const std::string& address);

    // The keyring's XDG folders.
    TemporaryFolder folders_;
    std::unique_ptr<PrivateMessageBus> bus_;
    std::unique_ptr<ChildProcess> keyring_;
    std::optional<std::string> previousAddress_;
};

}  // namespace quelvo::peers
