// The game service's replies as its client reads them: the table rows of a code's game and of
// its sports event, turned into a session by the session rules, and the opponent's branding;
// each a value or a clear error, within the client's byte limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Url.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "games/GameService.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const fuzz::Choice choice = fuzz::choose(data, size, 3);
    switch (choice.way) {
        case 0: {
            // A code's game, then its sports event's rows.
            const std::pair<std::string_view, std::string_view> bodies =
                fuzz::splitAtNul(choice.rest);
            const std::string_view liveBody = bodies.first;
            const std::string_view sportsBody = bodies.second;
            std::vector<LiveGame> games;
            if (!fuzz::readsOrRefuses([&] { games = GameService::decodeRows<LiveGame>(liveBody); }))
                return 0;
            std::vector<SportsGame> sports;
            fuzz::readsOrRefuses([&] { sports = GameService::decodeRows<SportsGame>(sportsBody); });
            for (const LiveGame& game : games) {
                fuzz::readsOrRefuses([&] { GameService::session(game, sports); });
                fuzz::readsOrRefuses([&] { GameService::session(game, {}); });
            }
            break;
        }
        case 1:
            fuzz::readsOrRefuses([&] {
                JsonDecode<GameBranding>::decode(parseJsonObject(
                    choice.rest, GameService::maximumBrandingBytes, JsonKeys::snakeCase));
            });
            break;
        default:
            if (const std::optional<Url> url = Url::parse(choice.rest)) {
                if (const auto id = GameService::youtubeVideoID(*url)) {
                    QUELVO_FUZZ_HOLDS(id->size() == 11);
                }
            }
    }
    return 0;
}
