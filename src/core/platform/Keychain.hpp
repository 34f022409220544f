#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelvo {

enum class KeychainErrorCode {
    locked,       // the keyring or the item is locked; nothing was read or changed
    unavailable,  // no secret service answers (no session bus, no daemon, no keyring, too slow)
    failed,       // the secret service refused the request
};

// A keychain call that did not do what was asked. Its text never holds a secret.
class KeychainError : public std::runtime_error {
  public:
    KeychainError(KeychainErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    KeychainErrorCode code() const { return code_; }

  private:
    KeychainErrorCode code_;
};

// Generic passwords in the user's default keyring (freedesktop Secret Service), keyed by service
// and account. It never asks the user anything: a locked keyring is reported as
// KeychainErrorCode::locked instead of raising an unlock prompt, and an unreachable secret
// service as unavailable; there is no fallback to a plain file.
//
// Every call blocks on D-Bus for up to `deadline`: run it on a worker, never on the media queue
// or the main loop. Calls may come from several threads at once.
class Keychain {
  public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{10000};

    explicit Keychain(std::chrono::milliseconds deadline = kDefaultDeadline)
        : deadline_(deadline) {}

    // Creates the item or replaces its bytes.
    void save(const std::string& service, const std::string& account,
              std::string_view secret) const;
    // The bytes stored for service and account, or none when there is no such item.
    std::optional<std::string> load(const std::string& service, const std::string& account) const;
    // Deletes the item; an absent item is no failure.
    void remove(const std::string& service, const std::string& account) const;

  private:
    std::chrono::milliseconds deadline_;
};

}  // namespace quelvo
