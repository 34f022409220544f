#include "graphics/BreakMessage.hpp"

namespace quelvo {

std::string_view rawValue(BreakMessage message) {
    return message == BreakMessage::intermission ? "intermission" : "startingSoon";
}

std::optional<BreakMessage> breakMessage(std::string_view text) {
    for (BreakMessage message : allBreakMessages) {
        if (rawValue(message) == text) return message;
    }
    return std::nullopt;
}

std::string_view title(BreakMessage message) {
    return message == BreakMessage::intermission ? "Intermission" : "Starting soon";
}

std::string_view subtitle(BreakMessage message) {
    return message == BreakMessage::intermission ? "We'll be right back"
                                                 : "The broadcast will begin shortly";
}

BreakMessage storedBreakMessage(std::optional<std::string_view> stored) {
    return stored == "intermission" ? BreakMessage::intermission : BreakMessage::startingSoon;
}

}  // namespace quelvo
