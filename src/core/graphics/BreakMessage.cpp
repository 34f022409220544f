/*
 * Recognizes the stored name by exact comparison, so "Intermission" also gives startingSoon.
 */
#include "graphics/BreakMessage.hpp"

namespace quelvo {

BreakMessage storedBreakMessage(std::optional<std::string_view> stored) {
    return stored == "intermission" ? BreakMessage::intermission : BreakMessage::startingSoon;
}

}  // namespace quelvo
