/*
 * Judges a build by its settings and by a caller's test for resource files. The detailed checks
 * run in a fixed order and return the first rule that fails, with a reason in words;
 * validCandidateUpdater() and bundleSelfCheck() are the same checks reduced to yes or no.
 * acceptsCandidateUpdate() first requires valid updater settings and then tests the offered build
 * and its archive address against them. The order within each check matters, since later steps
 * dereference values that earlier ones have proved present.
 */
#include "packaging/BetaConfiguration.hpp"

#include <charconv>
#include <regex>

#include <nlohmann/json.hpp>

#include "base/ByteEncoding.hpp"
#include "base/Text.hpp"
#include "base/Url.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"

namespace quelvo::BetaConfiguration {

namespace {

// The resources every packaged build carries under share/zorvanta-quelvo/.
const char* const commonResources[] = {
    "kq-logo.png",
    "icons/zorvanta-quelvo.png",
    "Licenses/ffmpeg-LICENSE.txt",
    "Licenses/x264-LICENSE.txt",
    "Licenses/gtkmm-LICENSE.txt",
    "Licenses/SOURCE-NOTICE.txt",
};

// An absent setting equals neither name, so a true result also means that the optional holds a
// value and may be dereferenced.
bool isArchitecture(const std::optional<std::string>& architecture) {
    return architecture == "arm64" || architecture == "x86_64";
}

std::string candidateFeed(const std::string& host, const std::string& architecture) {
    return "https://" + host + "/downloads/quelvo/candidate/" + architecture + "/appcast.xml";
}

// Host names are compared without regard to letter case, as resolvers compare them.
bool sameHost(const std::string& a, const std::string& b) {
    return text::asciiLowercased(a) == text::asciiLowercased(b);
}

// The whole text has to be a number that fits a long long: "0121" gives 121, while "12a" stops at
// the letter and gives nothing, as do an empty text and an overflowing one. A leading minus is
// read, a leading plus is not.
std::optional<long long> decimal(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool hasNoExtras(const Url& url) {
    return !url.user() && !url.password() && !url.query() && !url.fragment();
}

// The file name carries the build number as a decimal number: "0121" is build 121.
bool candidateArchive(const Url& url, long long build, const std::string& architecture,
                      const std::string& downloadHost) {
    // An explicit port is refused even on the right host.
    if (url.scheme() != "https" || !url.host() || !sameHost(*url.host(), downloadHost) ||
        url.port() || !hasNoExtras(url)) {
        return false;
    }
    // The pattern is anchored at both ends, so the path can hold nothing more. For build 121 on
    // arm64 it takes a file named Zorvanta-Quelvo-1.2.3-121-RC-arm64.tar.gz. The architecture goes
    // into the pattern unescaped, which holds as long as callers pass one of the two names
    // isArchitecture() knows.
    const std::regex name("^/downloads/quelvo/releases/Zorvanta-Quelvo-[0-9]+\\.[0-9]+\\.[0-9]+-" +
                          std::to_string(build) + "-RC-" + architecture + "\\.tar\\.gz$");
    return std::regex_search(url.path(), name);
}

// How a setting reads in a reason: its text quoted, as JSON writes it (control characters
// escaped), or its truth value.
std::string shown(const InfoDictionary& info, const std::string& key) {
    // Asked first, so that an absent setting reads as missing and not as one of the wrong type.
    if (!info.contains(key)) return "missing";
    if (const auto text = info.string(key)) return nlohmann::json(*text).dump();
    if (const auto truth = info.boolean(key)) return *truth ? "true" : "false";
    return "neither text nor true or false";
}

// With the update channel set to beta this reads: QuelvoUpdateChannel is "beta", not "candidate".
// The found value is quoted by shown(), but `wanted` is used as given, so callers quote it
// themselves when it is text.
std::string isNot(const InfoDictionary& info, const std::string& key, const std::string& wanted) {
    return key + " is " + shown(info, key) + ", not " + wanted;
}

// The reason is an ordinary argument, so it is built even when the rule holds and is then dropped.
std::optional<Failure> unless(bool holds, const char* step, const std::string& reason) {
    if (holds) return std::nullopt;
    return Failure{step, reason};
}

std::optional<Failure> missingResource(const char* step, const char* resource,
                                       const ResourceExists& resourceExists) {
    return unless(resourceExists(resource), step,
                  std::string(resource) + " is missing from the resource folder");
}

std::optional<Failure> switchedOn(const InfoDictionary& info, const char* step,
                                  const std::string& key) {
    // The comparison is with an optional, so a setting without a truth value fails just as false
    // does.
    return unless(info.boolean(key) == true, step, isNot(info, key, "true"));
}

// The first failing rule ends the check, so a build with several faults reports them one at a
// time, in this order.
std::optional<Failure> privatePilotFailure(const InfoDictionary& info,
                                           const ResourceExists& resourceExists) {
    if (info.string("QuelvoReleaseChannel") != "private-next-pilot") {
        return Failure{"Release channel",
                       isNot(info, "QuelvoReleaseChannel", "\"private-next-pilot\"")};
    }
    if (auto failure = switchedOn(info, "Embedded scoring", "QuelvoEmbeddedScoringEnabled")) {
        return failure;
    }
    if (auto failure =
            switchedOn(info, "Organization connections", "QuelvoOrganizationConnectionsEnabled")) {
        return failure;
    }
    // A pilot may do without an update feed. Once the key is present, though, all the candidate
    // updater rules apply, not just the one for the feed.
    if (info.contains(feedKey)) {
        if (auto reason = candidateUpdaterFailure(info)) return Failure{"Update feed", *reason};
    }
    if (!QuelvoScoringRehearsal::privatePreviewHost(info)) {
        return Failure{"Scoring preview host",
                       isNot(info, "QuelvoPrivateScoringPreviewHost", "a private preview host")};
    }
    // An empty result stands for both an absent list and an unusable one, so one reason has to
    // cover the two.
    if (QuelvoOrganizationScope::readOrNone(info).empty()) {
        return Failure{"Organization scopes",
                       "QuelvoOrganizationScopes is no list of usable scopes, each with exactly "
                       "kind, organization, resourceID and server, no organization twice"};
    }
    if (auto failure =
            missingResource("Local scorekeeper", "LocalScorekeeper/index.html", resourceExists)) {
        return failure;
    }
    return missingResource("Local scorekeeper", "LocalScorekeeper/rules.js", resourceExists);
}

}  // namespace

// Unlike candidateArchive(), this lets an explicit port through.
bool validFeed(const std::optional<std::string>& text) {
    if (!text) return false;
    const std::optional<Url> url = Url::parse(*text);
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty()) return false;
    if (!hasNoExtras(*url)) return false;
    // Lowercased before the comparisons, so "LocalHost" is refused as well. The top-level name
    // .invalid is reserved and never resolves.
    const std::string host = text::asciiLowercased(*url->host());
    return host != "localhost" && host != "127.0.0.1" && !host.ends_with(".invalid");
}

// Compared as numbers, so "10" is newer than "9", which a comparison of text would deny. An equal
// build is not newer, and if either text is no number the answer is false.
bool newerBuild(const std::string& offered, const std::string& running) {
    const auto runningBuild = decimal(running);
    const auto candidate = decimal(offered);
    return runningBuild && candidate && *candidate > *runningBuild;
}

bool validCandidateUpdater(const InfoDictionary& info) {
    return !candidateUpdaterFailure(info);
}

// Returns nothing when every rule holds. Architecture and host are settled before the feed,
// because the one feed address accepted is built from them.
std::optional<std::string> candidateUpdaterFailure(const InfoDictionary& info) {
    if (info.empty()) return "Info.json holds no settings";
    const auto architecture = info.string("QuelvoCandidateArchitecture");
    if (!isArchitecture(architecture)) {
        return isNot(info, "QuelvoCandidateArchitecture", "\"arm64\" or \"x86_64\"");
    }
    if (info.string("QuelvoUpdateChannel") != "candidate") {
        return isNot(info, "QuelvoUpdateChannel", "\"candidate\"");
    }
    const auto host = info.string(downloadHostKey);
    if (!host) return isNot(info, downloadHostKey, "the download host");
    const std::string feed = candidateFeed(*host, *architecture);
    // The feed must match letter for letter; the case-blind host comparison applies to archives
    // alone.
    if (info.string(feedKey) != feed) return isNot(info, feedKey, nlohmann::json(feed).dump());
    for (const char* key : {signedFeedKey, verifyBeforeExtractionKey}) {
        if (info.boolean(key) != true) return isNot(info, key, "true");
    }
    // A missing key becomes a single character, which cannot carry 32 bytes, so it ends in the
    // same reason as a malformed one.
    const auto key = base64::decode(info.string(publicKeyKey).value_or("="));
    if (!key || key->size() != 32) {
        return std::string(publicKeyKey) + " is not the Base64 text of a 32-byte key";
    }
    return std::nullopt;
}

bool acceptsCandidateUpdate(const std::optional<std::string>& url, const std::string& version,
                            const std::optional<std::string>& channel, const InfoDictionary& info) {
    // From here on the architecture and the download host are known to be present, which the
    // dereferences at the end rely on.
    if (!validCandidateUpdater(info) || channel != "candidate") return false;
    // Passing this test also proves that `version` is a number, so decimal(version) below holds a
    // value. A build without its own version is never offered an update, as the empty text is no
    // number.
    if (!newerBuild(version, info.string("CFBundleVersion").value_or(""))) return false;
    const auto architecture = info.string("QuelvoCandidateArchitecture");
    const std::optional<Url> parsed = url ? Url::parse(*url) : std::nullopt;
    return architecture && parsed &&
           candidateArchive(*parsed, *decimal(version), *architecture,
                            *info.string(downloadHostKey));
}

// Works on the path's text alone, without looking at the disk or following links. The bundle must
// sit directly in an install root: "/opt/quelvo" passes, "/opt/tools/quelvo" does not.
bool installedInApplications(const std::filesystem::path& bundle,
                             const std::filesystem::path& home) {
    std::filesystem::path normal = bundle.lexically_normal();
    // "/opt/quelvo/" ends in an empty file name, and its parent would be the bundle itself.
    // Dropping the slash first makes the next step yield "/opt".
    if (!normal.has_filename()) normal = normal.parent_path();
    const std::filesystem::path folder = normal.parent_path();
    return folder == "/opt" || folder == (home / ".local/opt").lexically_normal();
}

bool bundleSelfCheck(const InfoDictionary& info, bool privatePilot,
                     const ResourceExists& resourceExists) {
    return !bundleSelfCheckFailure(info, privatePilot, resourceExists);
}

// Identifier and common resources are checked for both kinds of build; only then does
// `privatePilot` choose between the pilot rules and the single rule for a beta.
std::optional<Failure> bundleSelfCheckFailure(const InfoDictionary& info, bool privatePilot,
                                              const ResourceExists& resourceExists) {
    if (info.empty()) return Failure{"Info.json", "it holds no settings"};
    if (info.string("CFBundleIdentifier") != previewIdentifier) {
        return Failure{"Bundle identifier",
                       isNot(info, "CFBundleIdentifier", nlohmann::json(previewIdentifier).dump())};
    }
    for (const char* resource : commonResources) {
        if (auto failure = missingResource("Resources", resource, resourceExists)) return failure;
    }
    if (privatePilot) return privatePilotFailure(info, resourceExists);
    // A beta has to say false outright; leaving the setting out fails.
    return unless(info.boolean("QuelvoEmbeddedScoringEnabled") == false, "Embedded scoring",
                  isNot(info, "QuelvoEmbeddedScoringEnabled", "false"));
}

}  // namespace quelvo::BetaConfiguration
