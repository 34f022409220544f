#include "graphics/BreakMessage.hpp"

#include "base/EnumTable.hpp"

namespace quelvo {

namespace {

struct MessageRow {
    BreakMessage value;
    std::string_view raw;
    std::string_view title;
    std::string_view subtitle;
};

constexpr EnumTable messages(std::array<MessageRow, 2>{{
    {BreakMessage::startingSoon, "startingSoon", "Starting soon",
     "The broadcast will begin shortly"},
    {BreakMessage::intermission, "intermission", "Intermission", "We'll be right back"},
}});
static_assert(messages.lists(allBreakMessages));

}  // namespace

std::string_view rawValue(BreakMessage message) {
    return messages[message].raw;
}

std::optional<BreakMessage> breakMessage(std::string_view text) {
    return messages.parse(text);
}

std::string_view title(BreakMessage message) {
    return messages[message].title;
}

std::string_view subtitle(BreakMessage message) {
    return messages[message].subtitle;
}

BreakMessage storedBreakMessage(std::optional<std::string_view> stored) {
    return stored == "intermission" ? BreakMessage::intermission : BreakMessage::startingSoon;
}

}  // namespace quelvo
