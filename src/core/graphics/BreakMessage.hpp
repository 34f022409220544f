#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quelvo {

// The message of the built-in break slate. Raw value: the case name.
enum class BreakMessage { startingSoon, intermission };

inline constexpr std::array<BreakMessage, 2> allBreakMessages{BreakMessage::startingSoon,
                                                              BreakMessage::intermission};

std::string_view rawValue(BreakMessage message);
std::optional<BreakMessage> breakMessage(std::string_view rawValue);
std::string_view title(BreakMessage message);
std::string_view subtitle(BreakMessage message);

// A stored message read back at start: "intermission" is intermission, anything else (nothing
// stored included) is startingSoon.
BreakMessage storedBreakMessage(std::optional<std::string_view> stored);

}  // namespace quelvo
