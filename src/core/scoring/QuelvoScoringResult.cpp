/*
 * Decodes the service's answer to a scoring command, checks that it belongs to that command, and
 * writes it as JSON for the page. Decoding checks only the shape, so `validate` has to run before
 * an answer is relied on.
 */
#include "scoring/QuelvoScoringResult.hpp"

#include "relay/RelayPairingError.hpp"

namespace quelvo {

// The play and lock rules work in one direction: a play on an action that has none is refused, but
// a play action answered without a play passes.
void QuelvoScoringResult::validate(const QuelvoScoringCommand& command) const {
    if (requestId != command.requestID ||
        (playId && !QuelvoScoringCommand::answersWithPlay(command.action)) ||
        (lock && !QuelvoScoringCommand::answersWithLock(command.action))) {
        throw RelayPairingFailure(RelayPairingError::invalidResponse);
    }
}

nlohmann::json QuelvoScoringResult::toJson() const {
    nlohmann::json out = {
        {"applied", applied}, {"duplicate", duplicate}, {"requestId", requestId.upperText()}};
    if (playId) out["playId"] = playId->upperText();
    // A lock that was refused still appears, as success false; leaving "lock" out means the answer
    // carried no lock outcome.
    if (lock) out["lock"] = {{"success", lock->success}};
    return out;
}

QuelvoScoringResult::Lock JsonDecode<QuelvoScoringResult::Lock>::decode(const JsonNode& node) {
    return {node.object().required<bool>("success")};
}

QuelvoScoringResult JsonDecode<QuelvoScoringResult>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<bool>("applied"), object.required<bool>("duplicate"),
            object.required<Uuid>("requestId"), object.optional<Uuid>("playId"),
            object.optional<QuelvoScoringResult::Lock>("lock")};
}

}  // namespace quelvo
