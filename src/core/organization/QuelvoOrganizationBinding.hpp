#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

#include "base/EnumTable.hpp"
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

struct QuelvoOrganizationKindRow {
    QuelvoOrganizationBinding::Kind value;
    std::string_view raw;
};

// Raw values in exact case.
template <>
struct EnumRows<QuelvoOrganizationBinding::Kind> {
    using Kind = QuelvoOrganizationBinding::Kind;
    static constexpr EnumTable table{std::array<QuelvoOrganizationKindRow, 2>{{
        {Kind::schools, "schools"},
        {Kind::teams, "teams"},
    }}};
    static constexpr std::string_view refusal = "is not an organization kind";
};

// {"kind": ..., "resourceId": lower-case UUID}.
nlohmann::json toJson(const QuelvoOrganizationBinding& binding);

template <>
struct JsonDecode<QuelvoOrganizationBinding> {
    static QuelvoOrganizationBinding decode(const JsonNode& node);
};

}  // namespace quelvo
