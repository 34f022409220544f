/*
 * Reads both sides of a score as optional integers, so a missing side stays distinct from zero.
 */
#include "games/ScorePair.hpp"

namespace quelvo {

ScorePair JsonDecode<ScorePair>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return ScorePair{object.optional<std::int64_t>("team"),
                     object.optional<std::int64_t>("opponent")};
}

}  // namespace quelvo
