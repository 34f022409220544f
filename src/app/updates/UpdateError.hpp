#pragma once

#include <stdexcept>
#include <string>

namespace quelvo {

// An update check or installation refused or failed: the domain and code the updater's answers
// are told apart by, and the sentence the operator reads.
class UpdateError : public std::runtime_error {
  public:
    UpdateError(std::string domain, int code, const std::string& description)
        : std::runtime_error(description), domain_(std::move(domain)), code_(code) {}

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    std::string description() const { return what(); }

  private:
    std::string domain_;
    int code_;
};

// The framework's own failures, in the domain "ZorvantaQuelvo.SoftwareUpdate".
enum class UpdateFailure {
    notInstalled = 1,
    feedUnavailable,
    feedNotSigned,
    feedInvalid,
    downloadNotSecure,
    archiveUnavailable,
    archiveNotSigned,
    archiveInvalid,
    installFailed,
    relaunchFailed,
};

inline constexpr const char* softwareUpdateDomain = "ZorvantaQuelvo.SoftwareUpdate";

UpdateError updateError(UpdateFailure failure);

}  // namespace quelvo
