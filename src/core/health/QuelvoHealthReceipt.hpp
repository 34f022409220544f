#pragma once

#include "base/JsonReader.hpp"

namespace quelvo {

// The organization's answer to one health report upload.
struct QuelvoHealthReceipt {
    bool accepted = false;
    bool enabled = false;
};

template <>
struct JsonDecode<QuelvoHealthReceipt> {
    static QuelvoHealthReceipt decode(const JsonNode& node);
};

}  // namespace quelvo
