#pragma once

#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// The school event that the sports backend links to a live game.
struct SportsGame {
    Uuid id;
    std::optional<Uuid> schoolId;
    std::optional<std::string> opponent;
    std::optional<std::string> level;
    std::optional<std::string> gender;
    std::optional<std::string> sportName;
    // The watch link of the event's YouTube broadcast, and that broadcast's state.
    std::optional<std::string> broadcastUrl;
    std::optional<std::string> broadcastStatus;
    std::optional<std::string> schoolTimezone;
    // The `LiveGame::id` the event is linked to.
    std::optional<Uuid> zorvantaGameId;

    // Gender, level and sport joined, such as "Girls Varsity Volleyball"; empty words are left out.
    std::string label() const;

    friend bool operator==(const SportsGame&, const SportsGame&) = default;
};

template <>
struct JsonDecode<SportsGame> {
    static SportsGame decode(const JsonNode& node);
};

}  // namespace quelvo
