#include "scoring/LocalSavedGame.hpp"

#include "base/JsonReader.hpp"

namespace quelvo {

std::optional<LocalSavedGame> LocalSavedGame::read(std::string_view document) {
    // The page's rules wrote it: it is read with the one strict reader.
    const JsonNode saved = parseJson(document, maxBytes, JsonKeys::snakeCase);
    if (!saved.value().is_object()) return std::nullopt;
    const std::optional<JsonNode> game = saved.object().optionalField("game");
    if (!game || !game->value().is_object()) return std::nullopt;
    const auto id = game->value().find("id");
    if (id == game->value().end() || !id->is_string()) return std::nullopt;
    return LocalSavedGame{id->get<std::string>(), game->as<LiveGame>()};
}

}  // namespace quelvo
