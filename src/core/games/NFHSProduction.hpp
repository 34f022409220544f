#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

// A school's broadcast assigned to an NFHS Network production: where to publish, where the
// public watches, and the production's console page where the event is ended by hand.
struct NFHSProduction {
    std::string provider;
    std::string server;
    Secret streamKey;
    std::string watchUrl;
    std::string consoleUrl;
    Uuid revision;

    // Throws QuelvoError "The NFHS production assignment is invalid. Check it in Velkaro." at
    // the first failing check.
    void validate(const StreamingEndpoints& endpoints = StreamingEndpoints::standard()) const;

    // The console page when `consoleUrl` passes the page check; the other fields play no part.
    std::optional<Url> consoleURL(
        const StreamingEndpoints& endpoints = StreamingEndpoints::standard()) const;

    friend bool operator==(const NFHSProduction&, const NFHSProduction&) = default;
};

// The stream key prints as "[redacted]".
std::ostream& operator<<(std::ostream& out, const NFHSProduction& production);

template <>
struct JsonDecode<NFHSProduction> {
    static NFHSProduction decode(const JsonNode& node);
};

}  // namespace quelvo
