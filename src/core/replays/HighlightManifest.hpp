#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Url.hpp"

namespace quelvo {

// The JSON document that describes a highlight playlist on the web: its title and its clips.
struct HighlightManifest {
    static constexpr std::size_t maximumBytes = 262'144;
    static constexpr const char* refusal =
        "Use a version 1 Zorvanta playlist with 1–20 unique HTTPS video clips.";

    struct Clip {
        std::string id;
        std::string title;
        Url url;
    };

    int version = 0;
    std::string title;
    std::vector<Clip> clips;

    // Decodes the document; throws JsonError for one that is no manifest.
    static HighlightManifest decode(std::string_view document);

    // Throws QuelvoError(refusal) when any rule of the format is broken.
    void validate() const;
};

template <>
struct JsonDecode<HighlightManifest::Clip> {
    static HighlightManifest::Clip decode(const JsonNode& node);
};

template <>
struct JsonDecode<HighlightManifest> {
    static HighlightManifest decode(const JsonNode& node);
};

}  // namespace quelvo
