#include "graphics/ScoreboardColorChoice.hpp"

namespace quelvo {

std::string_view rawValue(ScoreboardColorChoice choice) {
    switch (choice) {
        case ScoreboardColorChoice::quelvo:
            return "quelvo";
        case ScoreboardColorChoice::neutralOne:
            return "neutralOne";
        case ScoreboardColorChoice::neutralTwo:
            return "neutralTwo";
        case ScoreboardColorChoice::teamOne:
            return "teamOne";
        case ScoreboardColorChoice::teamTwo:
            return "teamTwo";
    }
    return "quelvo";
}

std::optional<ScoreboardColorChoice> scoreboardColorChoice(std::string_view text) {
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        if (rawValue(choice) == text) return choice;
    }
    return std::nullopt;
}

std::string_view title(ScoreboardColorChoice choice) {
    switch (choice) {
        case ScoreboardColorChoice::quelvo:
            return "Quelvo default";
        case ScoreboardColorChoice::neutralOne:
            return "Neutral 1";
        case ScoreboardColorChoice::neutralTwo:
            return "Neutral 2";
        case ScoreboardColorChoice::teamOne:
            return "Team color 1";
        case ScoreboardColorChoice::teamTwo:
            return "Team color 2";
    }
    return "Quelvo default";
}

}  // namespace quelvo
