#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DefaultsStore.hpp"

namespace quelvo {

// The operator's style and placement per sport, kept in the settings under the prefix followed
// by ".scoreboardStylesBySport" and ".scoreboardPlacementsBySport" (canonical sport key to raw
// value, each map rewritten whole on every change). A placement stored under the prefix and
// ".scoreboardPlacement" serves every sport without an entry; it is only read. Every sport given
// is canonicalised first. Used on the owner's thread only.
class ScoreboardPreferences {
  public:
    // Reads both maps, folding stored aliases onto their canonical keys (an exactly canonical
    // key wins); a stored value of another kind reads as an empty map. Nothing is written.
    ScoreboardPreferences(DefaultsStore& defaults, std::string prefix);

    // The stored style of the sport when it names a style, else the sport's default.
    std::string style(std::optional<std::string_view> sport) const;
    // The stored placement of the sport, or without an entry the sport-independent one, when it
    // names a placement; else the sport's default ("automatic" is such an entry).
    std::string placement(std::optional<std::string_view> sport) const;

    // A name that is not one of the styles (placements) is ignored. Otherwise the whole map is
    // written, and kept in memory only once the store has it: a write the store refuses throws
    // and changes nothing.
    void setStyle(std::string_view style, std::optional<std::string_view> sport);
    void setPlacement(std::string_view placement, std::optional<std::string_view> sport);
    // Back to the sport's defaults: no style entry, placement "automatic".
    void reset(std::optional<std::string_view> sport);

    const std::map<std::string, std::string>& styles() const { return styles_; }
    const std::map<std::string, std::string>& placements() const { return placements_; }
    const std::optional<std::string>& legacyPlacement() const { return legacyPlacement_; }

  private:
    std::string key(std::string_view suffix) const;
    void write(std::string_view suffix, const std::map<std::string, std::string>& map);

    DefaultsStore& defaults_;
    std::string prefix_;
    std::map<std::string, std::string> styles_;
    std::map<std::string, std::string> placements_;
    std::optional<std::string> legacyPlacement_;
};

}  // namespace quelvo
