#pragma once

#include <string>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"
#include "games/LiveGame.hpp"

namespace quelvo {

// A game's complete scoring state as one checked document: exactly "game", "plays" (at most
// 500, each of this game) and "snapshotComplete" true, at most 512 KiB, and a game free of its
// streaming secrets. Nothing is repaired or trimmed.
class QuelvoScoringSnapshot {
  public:
    static constexpr std::size_t maximumBytes = 524'288;
    static constexpr std::size_t maximumPlays = 500;

    // Throws RelayPairingFailure (invalidResponse) for a document that breaks a rule, JsonError
    // for one that is not JSON or whose game does not read as a live game.
    QuelvoScoringSnapshot(std::string data, const Uuid& gameID);

    // A reply body, of the game the document names: read, written again compactly and checked.
    // Integers keep their exact value through the rewrite.
    static QuelvoScoringSnapshot fromReply(const JsonNode& body);

    const LiveGame& game() const { return game_; }
    // The document as it was checked.
    const std::string& data() const { return data_; }

  private:
    LiveGame game_;
    std::string data_;
};

template <>
struct JsonDecode<QuelvoScoringSnapshot> {
    static QuelvoScoringSnapshot decode(const JsonNode& node) {
        return QuelvoScoringSnapshot::fromReply(node);
    }
};

}  // namespace quelvo
