#include "scoring/QuelvoScoringResult.hpp"

#include "relay/RelayPairingError.hpp"

namespace quelvo {

void QuelvoScoringResult::validate(const QuelvoScoringCommand& command) const {
    if (requestId != command.requestID) {
        throw RelayPairingFailure(RelayPairingError::invalidResponse);
    }
}

QuelvoScoringResult JsonDecode<QuelvoScoringResult>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<bool>("applied"), object.required<bool>("duplicate"),
            object.required<Uuid>("requestId"), object.optional<Uuid>("playId"),
            object.optional<std::string>("lock")};
}

}  // namespace quelvo
