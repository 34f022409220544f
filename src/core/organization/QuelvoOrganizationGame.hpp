#pragma once

#include <optional>
#include <string>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// One game of an organization's catalog. Lengths and the start window are checked by the
// catalog request that receives it.
struct QuelvoOrganizationGame {
    Uuid eventId;
    std::optional<Uuid> liveGameId;
    std::string title;
    // As received: the catalog sorts by this text.
    std::string startsAt;
    std::string sport;
    std::optional<std::string> level;
    std::optional<std::string> venue;
    std::string homeTeam;
    std::string awayTeam;
    std::optional<bool> broadcastScheduled;
    std::optional<bool> broadcastPrepared;

    const Uuid& id() const { return eventId; }
    // `startsAt` as an internet date-time, with or without fractional seconds.
    std::optional<SystemTime> date() const;
    // Scheduled or prepared; an absent flag counts as false.
    bool hasScheduledBroadcast() const;

    friend bool operator==(const QuelvoOrganizationGame&, const QuelvoOrganizationGame&) = default;
};

template <>
struct JsonDecode<QuelvoOrganizationGame> {
    static QuelvoOrganizationGame decode(const JsonNode& node);
};

}  // namespace quelvo
