#include "scoring/QuelvoScoringSnapshot.hpp"

namespace quelvo {

QuelvoScoringSnapshot JsonDecode<QuelvoScoringSnapshot>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<LiveGame>("game"), object.field("data").value().dump()};
}

}  // namespace quelvo
