// The YouTube control endpoint's replies as its client reads them, per event and school-wide:
// an approval request, a state, a transition's state and a revocation. Each a value or a clear
// error within the client's 64 KiB; a state it returns is of its own event.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "youtube/YouTubeControlClient.hpp"
#include "youtube/YouTubeControlSettings.hpp"

namespace quelvo {
namespace {

using Client = YouTubeControlClient;
using Kind = QuelvoOrganizationBinding::Kind;

const std::string event = "dQw4w9WgXcQ";
const Uuid game = *Uuid::parse("9C4E2A10-5B3D-4F6E-8A7B-1C2D3E4F5A6B");

Client::Connection answering(std::string_view reply) {
    return {*Url::parse("https://control.test/api/quelvo/youtube-control"),
            fuzz::answering(std::string(reply))};
}

// The credential a school's approval of this computer saves.
QuelvoOrganizationCredential remembered() {
    return {std::string(youtube::durableServer),
            {Kind::schools, youtube::durableSchoolID},
            *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d"),
            {QuelvoOrganizationCapability::gamesRead, QuelvoOrganizationCapability::youtubeEnd},
            Secret(std::string(youtube::controlTokenPrefix) +
                   "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcde")};
}

void holdsItsEvent(const std::optional<YouTubeControlState>& state) {
    if (state && state->approved) QUELVO_FUZZ_HOLDS(state->eventId == event);
}

void call(unsigned way, std::string_view reply, std::string_view second) {
    ManualExecutor main;
    const bool schoolWide = way >= 4;
    const std::optional<QuelvoOrganizationCredential> credential =
        schoolWide ? std::optional(remembered()) : std::nullopt;
    const Client client =
        Client::make(game, event, youtube::durableSchoolID, credential, answering(reply));
    switch (way % 4) {
        case 0:
            if (!schoolWide) fuzz::valueOrRefusal(main, client.begin());
            break;
        case 1:
            holdsItsEvent(fuzz::valueOrRefusal(main, client.status()));
            break;
        case 2: {
            // A transition from the state the first reply reads as.
            const std::optional<YouTubeControlState> expected =
                fuzz::valueOrRefusal(main, client.status());
            const Client next =
                Client::make(game, event, youtube::durableSchoolID, credential, answering(second));
            holdsItsEvent(fuzz::valueOrRefusal(main, next.transition(!schoolWide, expected)));
            break;
        }
        default:
            fuzz::endsOrRefuses(main, client.revoke());
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quelvo::fuzz::Choice choice = quelvo::fuzz::choose(data, size, 8);
    const auto [reply, second] = quelvo::fuzz::splitAtNul(choice.rest);
    quelvo::call(choice.way, reply, second);
    return 0;
}
