#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/InternetDate.hpp"
#include "base/Secret.hpp"
#include "games/AdHocBroadcast.hpp"
#include "games/BroadcastSport.hpp"
#include "games/LocalTeamProfile.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

// The editable state of the new-broadcast flow, which sets up an ad-hoc broadcast in four steps.
// The flow owns the current step and moves on when validation() of that step gives nothing.
struct BroadcastSetupDraft {
    enum class Step { event = 0, branding = 1, destination = 2, review = 3 };
    static constexpr std::array<Step, 4> allSteps{Step::event, Step::branding, Step::destination,
                                                  Step::review};

    // A new draft: a volleyball game now, two default teams, the primary RTMPS ingest of
    // `endpoints`, which the draft then checks its destination against; they must outlive it.
    explicit BroadcastSetupDraft(
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard());

    bool isSport = true;
    std::string title;
    BroadcastSport sport = BroadcastSport::volleyball;
    std::string subject;
    // Becomes the broadcast's level.
    std::string subtitle;
    std::string venue;
    SystemTime date;
    // The home team, or the host of an event that is not a sports event.
    LocalTeamProfile home;
    LocalTeamProfile away;
    std::string server;
    Secret streamKey;
    std::string watchLink;
    // No destination: nothing is published.
    bool localOnly = false;

    // The sport's title for a sports event, else the trimmed subject.
    std::string topic() const;

    // The message that keeps the flow on `step`, or nothing when it may be left.
    std::optional<std::string> validation(Step step) const;

    // A broadcast with a fresh id; throws what the ad-hoc broadcast's constructor throws.
    AdHocBroadcast makeBroadcast() const;

  private:
    const StreamingEndpoints* endpoints_;
};

// "Event", "Branding", "YouTube", "Review".
std::string_view title(BroadcastSetupDraft::Step step);
// The step for 0 to 3, nothing for any other number.
std::optional<BroadcastSetupDraft::Step> setupStep(int rawValue);

}  // namespace quelvo
