/*
 * Holds the rules of the new-broadcast flow: validation() judges one step, and makeBroadcast()
 * turns the whole draft into an AdHocBroadcast. The event and branding steps test their own fields
 * so that each gets a specific message. The destination step instead tries to build the broadcast,
 * which leaves the link and server rules in one place.
 */
#include "games/BroadcastSetupDraft.hpp"

#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

namespace {

constexpr std::size_t maxCharacters = AdHocBroadcast::maxTextCharacters;

// Uses the same limit and the same untrimmed count as the broadcast's constructor, so a text
// accepted in its step is not refused for length later.
bool tooLong(std::string_view text) {
    return text::characterCount(text) > maxCharacters;
}

bool blank(std::string_view text) {
    return text::trimmed(text).empty();
}

}  // namespace

// The endpoints are kept as a pointer, which leaves the draft assignable; a reference member would
// not.
BroadcastSetupDraft::BroadcastSetupDraft(const StreamingEndpoints& endpoints)
    : date(std::chrono::system_clock::now()),
      server(endpoints.youtubeDefaultServer()),
      endpoints_(&endpoints) {}

std::string BroadcastSetupDraft::topic() const {
    // The qualification is needed: inside the struct, plain `title` names the text member, which
    // hides the free function.
    return isSport ? quelvo::title(sport) : text::trimmed(subject);
}

std::optional<std::string> BroadcastSetupDraft::validation(Step step) const {
    switch (step) {
        case Step::event: {
            if (tooLong(title) || blank(title)) {
                return "Enter a broadcast title (up to 160 characters).";
            }
            const std::string shownTopic = topic();
            if (tooLong(shownTopic) || blank(shownTopic)) {
                return "Enter a subject (up to 160 characters).";
            }
            if (tooLong(subtitle) || tooLong(venue)) {
                return "Keep the subtitle and venue under 160 characters.";
            }
            return std::nullopt;
        }
        case Step::branding: {
            const auto invalidName = [this](const std::string& name) {
                return tooLong(name) || (isSport && blank(name));
            };
            if (invalidName(home.name) || invalidName(away.name)) {
                return "Enter both team names (up to 160 characters each).";
            }
            if (tooLong(home.mascot) || tooLong(away.mascot)) {
                return "Keep mascot names under 160 characters.";
            }
            return std::nullopt;
        }
        case Step::destination:
            // A trial build whose result is dropped. A QuelvoError becomes the step's message; any
            // other exception leaves validation().
            try {
                makeBroadcast();
                return std::nullopt;
            } catch (const QuelvoError& error) {
                return error.message();
            }
        case Step::review:
            // The first step with a complaint wins. The list leaves out review, so the recursion
            // goes one level deep.
            for (Step earlier : {Step::event, Step::branding, Step::destination}) {
                if (auto message = validation(earlier)) return message;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

AdHocBroadcast BroadcastSetupDraft::makeBroadcast() const {
    AdHocBroadcast::Setup setup;
    setup.title = title;
    setup.sport = isSport ? quelvo::title(sport) : text::trimmed(subject);
    setup.level = subtitle;
    setup.home = home.name;
    // A name typed before the operator switched away from a sports event must not reach the
    // broadcast; the away branding below is held back for the same reason.
    setup.away = isSport ? away.name : std::string();
    setup.venue = venue;
    setup.scheduled = date;
    setup.streamKey = streamKey;
    setup.watchLink = watchLink;
    setup.server = server;
    setup.isSportsEvent = isSport;
    setup.homeBranding = home;
    if (isSport) setup.awayBranding = away;
    setup.localOnly = localOnly;
    // Each call draws a new id, so a trial build from validation() and the broadcast finally used
    // differ in id.
    setup.id = Uuid::random();
    return AdHocBroadcast(setup, *endpoints_);
}

std::string_view title(BroadcastSetupDraft::Step step) {
    switch (step) {
        case BroadcastSetupDraft::Step::event:
            return "Event";
        case BroadcastSetupDraft::Step::branding:
            return "Branding";
        case BroadcastSetupDraft::Step::destination:
            return "YouTube";
        case BroadcastSetupDraft::Step::review:
            return "Review";
    }
    return "Event";
}

std::optional<BroadcastSetupDraft::Step> setupStep(int rawValue) {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (rawValue < 0 || rawValue >= static_cast<int>(BroadcastSetupDraft::allSteps.size())) {
        return std::nullopt;
    }
    return BroadcastSetupDraft::allSteps[static_cast<std::size_t>(rawValue)];
}

}  // namespace quelvo
