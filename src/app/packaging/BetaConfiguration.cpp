#include "packaging/BetaConfiguration.hpp"

#include <charconv>
#include <regex>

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
    if (url.scheme() != "https" || !url.host() || !sameHost(*url.host(), downloadHost) ||
        url.port() || !hasNoExtras(url)) {
        return false;
    }
    const std::regex name("^/downloads/quelvo/releases/Zorvanta-Quelvo-[0-9]+\\.[0-9]+\\.[0-9]+-" +
                          std::to_string(build) + "-RC-" + architecture + "\\.tar\\.gz$");
    return std::regex_search(url.path(), name);
}

bool privatePilotRules(const InfoDictionary& info, const ResourceExists& resourceExists) {
    return info.string("QuelvoReleaseChannel") == "private-next-pilot" &&
           info.boolean("QuelvoEmbeddedScoringEnabled") == true &&
           info.boolean("QuelvoOrganizationConnectionsEnabled") == true &&
           (!info.contains(feedKey) || validCandidateUpdater(info)) &&
           QuelvoScoringRehearsal::privatePreviewHost(info) &&
           !QuelvoOrganizationScope::readOrNone(info).empty() &&
           resourceExists("LocalScorekeeper/index.html") &&
           resourceExists("LocalScorekeeper/rules.js");
}

}  // namespace

bool validFeed(const std::optional<std::string>& text) {
    if (!text) return false;
    const std::optional<Url> url = Url::parse(*text);
    if (!url || url->scheme() != "https" || !url->host() || url->host()->empty()) return false;
    if (!hasNoExtras(*url)) return false;
    const std::string host = text::asciiLowercased(*url->host());
    return host != "localhost" && host != "127.0.0.1" && !host.ends_with(".invalid");
}

bool newerBuild(const std::string& offered, const std::string& running) {
    const auto runningBuild = decimal(running);
    const auto candidate = decimal(offered);
    return runningBuild && candidate && *candidate > *runningBuild;
}

bool validCandidateUpdater(const InfoDictionary& info) {
    const auto architecture = info.string("QuelvoCandidateArchitecture");
    if (info.empty() || !isArchitecture(architecture)) return false;
    if (info.string("QuelvoUpdateChannel") != "candidate") return false;
    const auto host = info.string(downloadHostKey);
    if (!host || info.string(feedKey) != candidateFeed(*host, *architecture)) return false;
    if (info.boolean(signedFeedKey) != true || info.boolean(verifyBeforeExtractionKey) != true) {
        return false;
    }
    const auto key = base64::decode(info.string(publicKeyKey).value_or("="));
    return key && key->size() == 32;
}

bool acceptsCandidateUpdate(const std::optional<std::string>& url, const std::string& version,
                            const std::optional<std::string>& channel, const InfoDictionary& info) {
    if (!validCandidateUpdater(info) || channel != "candidate") return false;
    if (!newerBuild(version, info.string("CFBundleVersion").value_or(""))) return false;
    const auto architecture = info.string("QuelvoCandidateArchitecture");
    const std::optional<Url> parsed = url ? Url::parse(*url) : std::nullopt;
    return architecture && parsed &&
           candidateArchive(*parsed, *decimal(version), *architecture,
                            *info.string(downloadHostKey));
}

bool installedInApplications(const std::filesystem::path& bundle,
                             const std::filesystem::path& home) {
    std::filesystem::path normal = bundle.lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();
    const std::filesystem::path folder = normal.parent_path();
    return folder == "/opt" || folder == (home / ".local/opt").lexically_normal();
}

bool bundleSelfCheck(const InfoDictionary& info, bool privatePilot,
                     const ResourceExists& resourceExists) {
    if (info.empty() || info.string("CFBundleIdentifier") != previewIdentifier) return false;
    for (const char* resource : commonResources) {
        if (!resourceExists(resource)) return false;
    }
    if (privatePilot) return privatePilotRules(info, resourceExists);
    return info.boolean("QuelvoEmbeddedScoringEnabled") == false;
}

}  // namespace quelvo::BetaConfiguration
