/*
 * Decodes one catalog game from JSON and works out its start time and broadcast state on demand
 * from the fields as received.
 */
#include "organization/QuelvoOrganizationGame.hpp"

namespace quelvo {

std::optional<SystemTime> QuelvoOrganizationGame::date() const {
    return parseInternetDate(startsAt, FractionalSeconds::allowed);
}

bool QuelvoOrganizationGame::hasScheduledBroadcast() const {
    // Comparing with true matters: testing the optionals themselves would ask only whether a flag
    // was sent, and one sent as false would count.
    return broadcastScheduled == true || broadcastPrepared == true;
}

QuelvoOrganizationGame JsonDecode<QuelvoOrganizationGame>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    // Filled by position: swapping two neighbouring strings, such as title and startsAt, would
    // still compile.
    return {object.required<Uuid>("eventId"),          object.optional<Uuid>("liveGameId"),
            object.required<std::string>("title"),     object.required<std::string>("startsAt"),
            object.required<std::string>("sport"),     object.optional<std::string>("level"),
            object.optional<std::string>("venue"),     object.required<std::string>("homeTeam"),
            object.required<std::string>("awayTeam"),  object.optional<bool>("broadcastScheduled"),
            object.optional<bool>("broadcastPrepared")};
}

}  // namespace quelvo
