/*
 * Swaps fixed texts for this desktop's wording by looking them up in a table, and builds the
 * recordings line from the videos folder.
 */
#include "window/PlatformWording.hpp"

#include <utility>

#include "platform/UserFolders.hpp"

namespace quelvo {

namespace {

constexpr std::pair<std::string_view, std::string_view> wordings[] = {
    {"MAC  /  LOCAL ENGINE", "LINUX  /  LOCAL ENGINE"},
    {"MAC  /  UI PREVIEW", "LINUX  /  UI PREVIEW"},
    {"ISOLATED RELAY REHEARSAL · 5-minute QA after YouTube is live · 14-minute Mac safety cutoff",
     "ISOLATED RELAY REHEARSAL · 5-minute QA after YouTube is live · 14-minute computer safety "
     "cutoff"},
};

}  // namespace

std::string PlatformWording::of(std::string_view text) {
    for (const auto& [theirs, ours] : wordings) {
        // The whole text must match; a longer text that merely contains an entry comes back
        // unchanged.
        if (theirs == text) return std::string(ours);
    }
    return std::string(text);
}

std::string PlatformWording::recordingsLine() {
    return "Recordings: " + UserFolders::videosFolder().filename().string() + " / Zorvanta Quelvo";
}

}  // namespace quelvo
