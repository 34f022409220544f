/*
 * Converts a team profile to JSON and back. Writing takes the profile as it stands, while reading
 * lets a logo in only after a length check, Base64 decoding and a header inspection, in that
 * order.
 */
#include "games/LocalTeamProfile.hpp"

#include "media/LogoImage.hpp"

namespace quelvo {

nlohmann::ordered_json toJson(const LocalTeamProfile& profile) {
    nlohmann::ordered_json json{
        {"id", profile.id.upperText()},   {"name", profile.name},
        {"mascot", profile.mascot},       {"primary", profile.primary},
        {"secondary", profile.secondary},
    };
    if (profile.logo) json["logo"] = base64::encode(*profile.logo);
    return json;
}

LocalTeamProfile JsonDecode<LocalTeamProfile>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    LocalTeamProfile profile;
    profile.id = object.required<Uuid>("id");
    profile.name = object.required<std::string>("name");
    profile.mascot = object.required<std::string>("mascot");
    profile.primary = object.required<std::string>("primary");
    profile.secondary = object.required<std::string>("secondary");
    if (const auto logo = object.optionalField("logo")) {
        // A Base64 text longer than the cap's encoding is refused before it is decoded.
        const std::string text = logo->as<std::string>();
        // Base64 spends four characters on every three bytes begun, and the integer division must
        // come first to round up: a cap of 10 bytes would allow (10 + 2) / 3 * 4 = 16 characters.
        if (text.size() > (LogoImage::maxBytes + 2) / 3 * 4) {
            logo->fail(std::string(describe(LogoImageError::tooManyBytes)));
        }
        auto bytes = base64::decode(text);
        if (!bytes) logo->fail("is not Base64");
        try {
            LogoImage::inspect(*bytes);
        } catch (const CodedError<LogoImageError>& error) {
            // Rethrown through the node, so a bad picture surfaces as a decoding failure of the
            // logo field like the two checks before it.
            logo->fail(error.what());
        }
        profile.logo = std::move(*bytes);
    }
    return profile;
}

}  // namespace quelvo
