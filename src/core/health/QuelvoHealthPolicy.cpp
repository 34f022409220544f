/*
 * Reads a policy by position into an aggregate, so the values must keep the order of the struct's
 * fields.
 */
#include "health/QuelvoHealthPolicy.hpp"

namespace quelvo {

QuelvoHealthPolicy JsonDecode<QuelvoHealthPolicy>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<bool>("enabled"), object.required<std::int64_t>("intervalSeconds"),
            object.required<std::int64_t>("retentionDays"),
            object.optional<std::vector<std::int64_t>>("supportedSchemas")};
}

}  // namespace quelvo
