/*
 * Reads a receipt by position; swapping the two booleans would still compile.
 */
#include "health/QuelvoHealthReceipt.hpp"

namespace quelvo {

QuelvoHealthReceipt JsonDecode<QuelvoHealthReceipt>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<bool>("accepted"), object.required<bool>("enabled")};
}

}  // namespace quelvo
