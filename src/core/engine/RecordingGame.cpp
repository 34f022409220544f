/*
 * Builds one JSON object from the four fields and lets writeJson turn it into text.
 */
#include "engine/RecordingGame.hpp"

#include <nlohmann/json.hpp>

#include "base/JsonWriter.hpp"

namespace quelvo {

std::string RecordingGame::json() const {
    return writeJson(nlohmann::json{
        {"id", id.upperText()}, {"code", code}, {"title", title}, {"watchURL", watchURL}});
}

}  // namespace quelvo
