/*
 * Converts the page session between JSON and its fields; an absent "snapshotRead" stays absent in
 * both directions, so the page can tell it from false.
 */
#include "scoring/QuelvoScoringPageSession.hpp"

namespace quelvo {

nlohmann::json QuelvoScoringPageSession::toJson() const {
    nlohmann::json out = {{"gameId", gameId.upperText()}, {"deviceId", deviceId.upperText()}};
    if (snapshotRead) out["snapshotRead"] = *snapshotRead;
    return out;
}

QuelvoScoringPageSession JsonDecode<QuelvoScoringPageSession>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Uuid>("gameId"), object.required<Uuid>("deviceId"),
            object.optional<bool>("snapshotRead")};
}

}  // namespace quelvo
