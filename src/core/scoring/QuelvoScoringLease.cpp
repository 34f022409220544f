#include "scoring/QuelvoScoringLease.hpp"

#include <ostream>

namespace quelvo {

std::ostream& operator<<(std::ostream& out, const QuelvoScoringLease& lease) {
    return out << "QuelvoScoringLease(game: " << lease.gameId.upperText()
               << ", token: " << redactedText << ")";
}

QuelvoScoringLease JsonDecode<QuelvoScoringLease>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Secret>("token"), object.required<Uuid>("gameId"),
            object.required<double>("expiresAt")};
}

}  // namespace quelvo
