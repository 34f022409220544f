#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// The organization on whose behalf a client, credential or reply acts; it names no server.
struct QuelvoOrganizationBinding {
    enum class Kind { schools, teams };

    Kind kind = Kind::schools;
    Uuid resourceId;

    friend bool operator==(const QuelvoOrganizationBinding&,
                           const QuelvoOrganizationBinding&) = default;
};

// "schools" or "teams".
std::string_view rawValue(QuelvoOrganizationBinding::Kind kind);
// Exact case; nothing for any other text.
std::optional<QuelvoOrganizationBinding::Kind> organizationKind(std::string_view raw);

// {"kind": ..., "resourceId": lower-case UUID}.
nlohmann::json toJson(const QuelvoOrganizationBinding& binding);

template <>
struct JsonDecode<QuelvoOrganizationBinding> {
    static QuelvoOrganizationBinding decode(const JsonNode& node);
};

}  // namespace quelvo
