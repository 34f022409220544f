#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"

namespace quelvo {

// The message of the built-in break slate. Raw value: the case name.
enum class BreakMessage { startingSoon, intermission };

struct BreakMessageRow {
    BreakMessage value;
    std::string_view raw;
    std::string_view title;
    std::string_view subtitle;
};

template <>
struct EnumRows<BreakMessage> {
    static constexpr EnumTable table{std::array<BreakMessageRow, 2>{{
        {BreakMessage::startingSoon, "startingSoon", "Starting soon",
         "The broadcast will begin shortly"},
        {BreakMessage::intermission, "intermission", "Intermission", "We'll be right back"},
    }}};
};

inline constexpr auto allBreakMessages = EnumRows<BreakMessage>::table.values();

inline std::optional<BreakMessage> breakMessage(std::string_view raw) {
    return enumFromRaw<BreakMessage>(raw);
}

inline std::string_view subtitle(BreakMessage message) {
    return EnumRows<BreakMessage>::table[message].subtitle;
}

// A stored message read back at start: "intermission" is intermission, anything else (nothing
// stored included) is startingSoon.
BreakMessage storedBreakMessage(std::optional<std::string_view> stored);

}  // namespace quelvo
