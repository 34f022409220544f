/*
 * Turns the bytes of a web playlist into a HighlightManifest and decides whether it may be used.
 * Decoding checks shape alone: the fields must be there with the right types and each clip's
 * address must parse as a URL. The limits on version, lengths, count, repeats and addresses wait
 * for validate, so a decoded manifest must pass through it before its clips are fetched.
 */
#include "replays/HighlightManifest.hpp"

#include <algorithm>
#include <set>

#include "base/PregameURL.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr std::size_t longestPlaylistTitle = 120;
constexpr std::size_t longestClipId = 120;
constexpr std::size_t longestClipTitle = 160;
constexpr std::size_t mostClips = 20;

bool within(std::string_view text, std::size_t longest) {
    return !text.empty() && text::characterCount(text) <= longest;
}

// Addresses are compared by their text, so two spellings of one address count as different.
bool holdsRepeats(const std::vector<HighlightManifest::Clip>& clips) {
    std::set<std::string> ids;
    std::set<std::string> urls;
    for (const HighlightManifest::Clip& clip : clips) {
        // Canonically equivalent identifiers are the same identifier.
        if (!ids.insert(text::composed(clip.id)).second) return true;
        if (!urls.insert(clip.url.text()).second) return true;
    }
    return false;
}

bool acceptable(const HighlightManifest::Clip& clip) {
    return within(clip.id, longestClipId) && within(clip.title, longestClipTitle) &&
           PregameURL::validated(clip.url.text()).has_value();
}

}  // namespace

HighlightManifest::Clip JsonDecode<HighlightManifest::Clip>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    const JsonNode address = object.field("url");
    // An empty text is a valid reference to the document itself, but no clip's address.
    const std::string text = address.as<std::string>();
    std::optional<Url> url = text.empty() ? std::nullopt : Url::parse(text);
    if (!url) address.fail("is not a URL");
    return {object.required<std::string>("id"), object.required<std::string>("title"),
            std::move(*url)};
}

HighlightManifest JsonDecode<HighlightManifest>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<int>("version"), object.required<std::string>("title"),
            object.required<std::vector<HighlightManifest::Clip>>("clips")};
}

// A document is held to 262,144 bytes (256 KiB) here.
HighlightManifest HighlightManifest::decode(std::string_view document) {
    return decodeJson<HighlightManifest>(document, maximumBytes);
}

void HighlightManifest::validate() const {
    // The clip count is tested before the repeats, so the sets never hold more than 20 entries. A
    // title of blanks alone fails, yet its length is taken untrimmed: 119 letters with a blank at
    // either end make 121 characters and are refused.
    const bool valid = version == 1 && !text::trimmed(title).empty() &&
                       text::characterCount(title) <= longestPlaylistTitle && !clips.empty() &&
                       clips.size() <= mostClips && !holdsRepeats(clips) &&
                       std::all_of(clips.begin(), clips.end(), acceptable);
    if (!valid) throw QuelvoError(refusal);
}

}  // namespace quelvo
