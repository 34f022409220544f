#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/InfoDictionary.hpp"

namespace quelvo {

// The packaging rules of a build, over its Info.json: the update feed and candidate-update
// rules, the install-location test and the packaging self-check. No network, model or device.
//
// On Linux a release candidate is a tar archive ("….tar.gz") unpacked into "/opt" or the
// user's "~/.local/opt"; those are the install roots `installedInApplications` accepts.
namespace BetaConfiguration {

inline constexpr const char* previewIdentifier = "invalid.zorvanta.Quelvo.preview";
// The maker's download host, which serves the candidate feed and its archives; a deployment
// sets it, and without it no build is a candidate updater.
inline constexpr const char* downloadHostKey = "QuelvoUpdateDownloadHost";
inline constexpr const char* feedKey = "QuelvoUpdateFeedURL";
inline constexpr const char* publicKeyKey = "QuelvoUpdatePublicKey";
inline constexpr const char* signedFeedKey = "QuelvoUpdateRequiresSignedFeed";
inline constexpr const char* verifyBeforeExtractionKey = "QuelvoUpdateVerifiesBeforeExtraction";

using ResourceExists = std::function<bool(const std::string& relativePath)>;

// The step of a rule that failed first, and why, for the person who packaged the build.
struct Failure {
    std::string step;
    std::string reason;
};

bool validFeed(const std::optional<std::string>& text);
// Both build numbers are decimal integers and the offered one is greater.
bool newerBuild(const std::string& offered, const std::string& running);
bool validCandidateUpdater(const InfoDictionary& info);
std::optional<std::string> candidateUpdaterFailure(const InfoDictionary& info);
bool acceptsCandidateUpdate(const std::optional<std::string>& url, const std::string& version,
                            const std::optional<std::string>& channel, const InfoDictionary& info);
bool installedInApplications(const std::filesystem::path& bundle,
                             const std::filesystem::path& home);
bool bundleSelfCheck(const InfoDictionary& info, bool privatePilot,
                     const ResourceExists& resourceExists);
// Nothing when the self-check passes.
std::optional<Failure> bundleSelfCheckFailure(const InfoDictionary& info, bool privatePilot,
                                              const ResourceExists& resourceExists);

}  // namespace BetaConfiguration

}  // namespace quelvo
