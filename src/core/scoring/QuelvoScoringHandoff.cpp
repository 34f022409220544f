/*
 * Builds a handoff from a JSON object in which all three members are required, and prints fixed
 * text only, which is why the printing operator leaves its parameter unnamed.
 */
#include "scoring/QuelvoScoringHandoff.hpp"

#include <ostream>

namespace quelvo {

std::ostream& operator<<(std::ostream& out, const QuelvoScoringHandoff&) {
    return out << "QuelvoScoringHandoff(credential: " << redactedText << ")";
}

QuelvoScoringHandoff JsonDecode<QuelvoScoringHandoff>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<Secret>("handoff"), object.required<Uuid>("gameId"),
            object.required<double>("expiresAt")};
}

}  // namespace quelvo
