#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/JsonReader.hpp"

namespace quelvo {

// The usual row of an enumeration: the case, its raw value (stored and sent) and its title.
template <class Enum>
struct EnumName {
    Enum value;
    std::string_view raw;
    std::string_view title;
};

// One row per case of an enumeration, in declaration order, so that a case finds its row by
// its number. A row has at least `value` and `raw`; other columns are the enumeration's own.
template <class Row, std::size_t N>
class EnumTable {
  public:
    using Enum = decltype(Row::value);

    constexpr explicit EnumTable(const std::array<Row, N>& rows) : rows_(rows) {}

    // Whether the rows are the given cases in their order: a check for static_assert.
    constexpr bool lists(const std::array<Enum, N>& cases) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (rows_[i].value != cases[i] || static_cast<std::size_t>(cases[i]) != i) return false;
        }
        return true;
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

    // A string holding one of the raw values; anything else is refused with `problem`.
    Enum decode(const JsonNode& node, std::string_view problem) const {
        const auto value = parse(node.as<std::string>());
        if (!value) node.fail(std::string(problem));
        return *value;
    }

  private:
    std::array<Row, N> rows_;
};

}  // namespace quelvo
