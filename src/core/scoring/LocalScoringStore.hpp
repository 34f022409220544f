#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.hpp"

namespace quelvo {

// The local scoring store: one JSON document per locally scored game in a folder, its scores
// kept by the scorekeeper's rules. Calls do their file work synchronously and throw on failure.
class LocalScoringStore {
  public:
    // What a command answers: the rules' receipt, and the game's document after it as saved.
    struct Executed {
        nlohmann::json receipt;
        std::string document;
    };

    virtual ~LocalScoringStore() = default;

    virtual const std::filesystem::path& root() const = 0;
    // The stored document of the game, as JSON text.
    virtual std::string read(const Uuid& gameID) = 0;
    // Creates the game described by `game` and answers its document.
    virtual std::string create(const nlohmann::json& game) = 0;
    // Runs one command of the local scorekeeper against the game.
    virtual Executed execute(const nlohmann::json& command, std::int64_t expectedRevision,
                             const Uuid& gameID) = 0;
    // A new game with the old one's setup and fresh scores; answers its document.
    virtual std::string freshCopy(const Uuid& gameID, std::int64_t expectedRevision) = 0;
    // The game records of every saved game, latest start first.
    virtual std::vector<nlohmann::json> savedGames() = 0;
    // Writes the game's document to `file` as pretty-printed JSON with sorted keys, atomically.
    virtual void exportGame(const Uuid& gameID, const std::filesystem::path& file) = 0;
};

// Opens the store in `root` (creating it) with the rules script's text.
using LocalScoringStoreFactory = std::function<std::shared_ptr<LocalScoringStore>(
    const std::filesystem::path& root, std::string rules)>;

}  // namespace quelvo
