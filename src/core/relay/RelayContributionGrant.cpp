/*
 * Decodes a grant from JSON and turns it into the server and stream key to publish with. Decoding
 * checks presence, types and the generation's range; whether the grant fits the request, the
 * origin and the clock is checked only in connection(), so a decoded grant proves nothing by
 * itself. Broken rules in connection() all give the same invalidResponse error, with no hint of
 * which one failed.
 */
#include "relay/RelayContributionGrant.hpp"

#include <algorithm>
#include <vector>

#include "base/Text.hpp"
#include "relay/RelayContributionError.hpp"
#include "relay/RelayExpiry.hpp"

namespace quelvo {

namespace {

constexpr std::size_t longestOpaque = 128;

void require(bool condition) {
    if (!condition) throw RelayContributionFailure(RelayContributionError::invalidResponse);
}

// Every piece between "/", empty ones kept.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            pieces.push_back(path.substr(start));
            return pieces;
        }
        pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

bool RelayContributionGrant::opaque(std::string_view text) {
    return !text.empty() && text.size() <= longestOpaque &&
           std::all_of(text.begin(), text.end(), text::isAsciiTokenCharacter);
}

RelayContributionConnection RelayContributionGrant::connection(
    const RelayContributionConfiguration& config, const Uuid& sessionID, const std::string& inputID,
    WallTime now) const {
    require(sessionId == sessionID && inputId == inputID && role == "program" &&
            contributionOrigin == config.origin());
    // The token alphabet has no "?", "&", "=" or "/", which lets the token join the stream key
    // below without escaping.
    require(token.reveal().size() == tokenBytes && opaque(token.reveal()));
    require(expiresWithin(expiresAt, longestValiditySeconds, now));
    const std::vector<std::string_view> pieces = components(path);
    // The count comes first, so the indexing after it is in range. A leading or trailing "/" adds
    // an empty sixth piece and fails the count.
    require(pieces.size() == 5 && pieces[0] == "quelvo" && opaque(pieces[1]) &&
            Uuid::parse(pieces[2]) == sessionID && pieces[3] == "inputs" && pieces[4] == inputID &&
            opaque(inputID));
    // The last piece is a view into `path`, so the pointer difference is its offset, and one less
    // drops the "/" before it. In "quelvo/a/", a 36-character UUID and "/inputs/cam", "cam" starts
    // at byte 53 and 52 bytes are kept, ending in "inputs".
    const std::string_view applicationPath(path.data(), pieces[4].data() - path.data() - 1);
    return {config.origin() + "/" + std::string(applicationPath),
            Secret(inputID + "?user=publisher&pass=" + token.reveal())};
}

RelayContributionGrant::Generation JsonDecode<RelayContributionGrant::Generation>::decode(
    const JsonNode& node) {
    const nlohmann::json& value = node.value();
    if (value.is_number_integer()) {
        try {
            return node.integer<std::int64_t>(1, RelayContributionGrant::latestSequence);
        } catch (const JsonError&) {
            // Out of range: no sequence, and no UUID either.
        }
    }
    if (value.is_string()) {
        if (const std::optional<Uuid> uuid = Uuid::parse(value.get_ref<const std::string&>())) {
            return *uuid;
        }
    }
    // Integers out of range, floating-point numbers such as 5.0, strings that are no UUID and
    // other types all end here.
    throw RelayContributionFailure(RelayContributionError::invalidResponse);
}

// The values fill the struct by position, so their order must follow the member declarations;
// swapping two of the strings would still compile.
RelayContributionGrant JsonDecode<RelayContributionGrant>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Secret>("token"),
            object.required<double>("expiresAt"),
            object.required<Uuid>("sessionId"),
            object.required<std::string>("inputId"),
            object.required<std::string>("role"),
            object.required<std::string>("path"),
            object.required<std::string>("contributionOrigin"),
            object.required<RelayContributionGrant::Generation>("generation")};
}

}  // namespace quelvo
