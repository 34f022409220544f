#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/JsonReader.hpp"

namespace quelvo {

// The usual row of an enumeration: the case, its raw value (stored and sent) and its title.
template <class Enum>
struct EnumName {
    Enum value;
    std::string_view raw;
    std::string_view title;
};

// One row per case of an enumeration, in declaration order, so that a case finds its row by its
// number; rows out of that order do not compile. A row has at least `value` and `raw`; other
// columns are the enumeration's own.
template <class Row, std::size_t N>
class EnumTable {
  public:
    using Enum = decltype(Row::value);

    consteval explicit EnumTable(const std::array<Row, N>& rows) : rows_(rows) {
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<std::size_t>(rows[i].value) != i) {
                throw std::logic_error("rows follow the declaration order of the cases");
            }
        }
    }

    // Every case in declaration order.
    constexpr std::array<Enum, N> values() const {
        std::array<Enum, N> cases{};
        for (std::size_t i = 0; i < N; ++i) cases[i] = rows_[i].value;
        return cases;
    }

    constexpr const Row& operator[](Enum value) const {
        return rows_.at(static_cast<std::size_t>(value));
    }

    // Exact and case-sensitive.
    constexpr std::optional<Enum> parse(std::string_view raw) const {
        for (const Row& row : rows_) {
            if (row.raw == raw) return row.value;
        }
        return std::nullopt;
    }

  private:
    std::array<Row, N> rows_;
};

// Specialised for an enumeration with a `static constexpr EnumTable table`, and optionally a
// `refusal` ("is not a …") that lets JSON hold it as its raw value.
template <class Enum>
struct EnumRows;

template <class Enum>
concept TabledEnum = std::is_enum_v<Enum> && requires {
    EnumRows<Enum>::table;
};

template <TabledEnum Enum>
constexpr std::string_view rawValue(Enum value) {
    return EnumRows<Enum>::table[value].raw;
}

template <TabledEnum Enum>
requires requires(Enum value) {
    EnumRows<Enum>::table[value].title;
}
constexpr std::string_view title(Enum value) {
    return EnumRows<Enum>::table[value].title;
}

template <TabledEnum Enum>
constexpr std::optional<Enum> enumFromRaw(std::string_view raw) {
    return EnumRows<Enum>::table.parse(raw);
}

// In JSON, the raw value; any other string is refused.
template <TabledEnum Enum>
requires requires {
    EnumRows<Enum>::refusal;
}
struct JsonDecode<Enum> {
    static Enum decode(const JsonNode& node) {
        const auto value = enumFromRaw<Enum>(node.as<std::string>());
        if (!value) node.fail(std::string(EnumRows<Enum>::refusal));
        return *value;
    }
};

}  // namespace quelvo
