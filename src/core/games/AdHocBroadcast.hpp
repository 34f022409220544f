#pragma once

#include <optional>
#include <string>

#include "base/InternetDate.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/LocalTeamProfile.hpp"
#include "games/PublishDestination.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

// A broadcast the operator sets up on this machine instead of loading it from a service: a game
// between two teams or another kind of event, local only or published to YouTube. Every one an
// operator makes passes the validating constructor; the sample broadcast comes from demo().
class AdHocBroadcast {
  public:
    // What the operator entered, untrimmed.
    struct Setup {
        std::string title;
        // A sport's display title, or the subject of an event that is not a sports event.
        std::string sport;
        std::string level;
        std::string home;
        std::string away;
        std::string venue;
        SystemTime scheduled;
        Secret streamKey;
        std::string watchLink;
        std::string server;
        bool isSportsEvent = true;
        std::optional<LocalTeamProfile> homeBranding;
        std::optional<LocalTeamProfile> awayBranding;
        bool localOnly = false;
        Uuid id = Uuid::random();
    };

    // The most user-perceived characters of each text, counted before trimming.
    static constexpr std::size_t maxTextCharacters = 160;

    // Checks in order: title, sport, team names, text lengths, watch link, then the destination.
    // Throws QuelvoError, or the destination's own error unchanged.
    explicit AdHocBroadcast(const Setup& setup,
                            const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    // The sample volleyball game: local only, never validated, a fresh id and the current time.
    static AdHocBroadcast demo();

    const Uuid& id() const { return id_; }
    const std::string& title() const { return title_; }
    const std::string& sport() const { return sport_; }
    const std::string& level() const { return level_; }
    const std::string& home() const { return home_; }
    const std::string& away() const { return away_; }
    const std::string& venue() const { return venue_; }
    SystemTime scheduled() const { return scheduled_; }
    const std::optional<PublishDestination>& destination() const { return destination_; }
    const std::optional<Url>& watchURL() const { return watchURL_; }
    bool isSportsEvent() const { return isSportsEvent_; }
    const std::optional<LocalTeamProfile>& homeBranding() const { return homeBranding_; }
    const std::optional<LocalTeamProfile>& awayBranding() const { return awayBranding_; }
    bool isDemo() const { return isDemo_; }

  private:
    AdHocBroadcast() = default;

    Uuid id_;
    std::string title_;
    std::string sport_;
    std::string level_;
    std::string home_;
    std::string away_;
    std::string venue_;
    SystemTime scheduled_{};
    std::optional<PublishDestination> destination_;
    std::optional<Url> watchURL_;
    bool isSportsEvent_ = true;
    std::optional<LocalTeamProfile> homeBranding_;
    std::optional<LocalTeamProfile> awayBranding_;
    bool isDemo_ = false;
};

}  // namespace quelvo
