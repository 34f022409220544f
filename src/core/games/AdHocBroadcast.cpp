/*
 * Turns the operator's entries into a finished broadcast, or throws before one exists. The
 * constructor checks the texts first, then the watch link, then the destination, so the first
 * failing check decides the error. Texts are stored trimmed, although their lengths are measured
 * as entered. demo() goes through the private default constructor and so skips these checks.
 */
#include "games/AdHocBroadcast.hpp"

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "games/GameService.hpp"

namespace quelvo {

namespace {

constexpr const char* fieldsMessage =
    "Enter a title and sport or subject; sports also need both team names. Keep fields under 160 "
    "characters.";
constexpr const char* watchLinkMessage = "Use a valid HTTPS YouTube watch link, or leave it blank.";

// Exactly 160 characters pass. Blanks around the text count, so 160 letters plus a trailing blank
// are refused.
bool fits(std::string_view text) {
    return text::characterCount(text) <= AdHocBroadcast::maxTextCharacters;
}

bool isPresent(std::string_view text) {
    return !text::trimmed(text).empty();
}

// Level and venue may be blank, and so may the team names unless this is a sports event; the
// length limit holds for the names either way.
void checkFields(const AdHocBroadcast::Setup& s) {
    const bool valid = isPresent(s.title) && fits(s.title) && isPresent(s.sport) && fits(s.sport) &&
                       (!s.isSportsEvent || (isPresent(s.home) && isPresent(s.away))) &&
                       fits(s.home) && fits(s.away) && fits(s.level) && fits(s.venue);
    if (!valid) throw QuelvoError(fieldsMessage);
}

std::optional<Url> parsedWatchURL(std::string_view link, const StreamingEndpoints& endpoints) {
    const std::string trimmed = text::trimmed(link);
    if (trimmed.empty()) return std::nullopt;
    auto url = Url::parse(trimmed);
    // The parse result is tested first because the later conditions dereference it.
    if (!url || url->scheme() != "https" || url->user() || url->password() ||
        !GameService::youtubeVideoID(*url, endpoints)) {
        throw QuelvoError(watchLinkMessage);
    }
    return url;
}

}  // namespace

AdHocBroadcast::AdHocBroadcast(const Setup& setup, const StreamingEndpoints& endpoints) {
    checkFields(setup);
    watchURL_ = parsedWatchURL(setup.watchLink, endpoints);
    id_ = setup.id;
    title_ = text::trimmed(setup.title);
    sport_ = text::trimmed(setup.sport);
    level_ = text::trimmed(setup.level);
    home_ = text::trimmed(setup.home);
    away_ = text::trimmed(setup.away);
    venue_ = text::trimmed(setup.venue);
    scheduled_ = setup.scheduled;
    isSportsEvent_ = setup.isSportsEvent;
    homeBranding_ = setup.homeBranding;
    awayBranding_ = setup.awayBranding;
    // For a local broadcast the server and key are not looked at, and the empty destination_ is
    // what marks it as unpublished.
    if (!setup.localOnly) {
        destination_ = PublishDestination::validated(
            text::trimmed(setup.server), Secret(text::trimmed(setup.streamKey.reveal())), false,
            BroadcastProvider::youtube, endpoints);
    }
}

AdHocBroadcast AdHocBroadcast::demo() {
    AdHocBroadcast sample;
    sample.id_ = Uuid::random();
    sample.title_ = "Sample Volleyball \u00B7 Tigers vs Bulldogs";
    sample.sport_ = "Volleyball";
    sample.level_ = "Girls Varsity";
    sample.home_ = "Tigers";
    sample.away_ = "Bulldogs";
    sample.venue_ = "Demo Gym";
    sample.scheduled_ = std::chrono::system_clock::now();
    sample.isSportsEvent_ = true;
    sample.isDemo_ = true;
    return sample;
}

}  // namespace quelvo
