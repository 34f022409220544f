// The scoring service's replies as its scorekeeper client reads them: a handoff, a lease, a
// command's result checked against its command, and a game's snapshot. Each a value or a clear
// error within the client's 4,096 bytes (the snapshot's 512 KiB).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "scoring/HTTPSQuelvoScoringSessionClient.hpp"
#include "scoring/QuelvoScoringSnapshot.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

const Uuid game = *Uuid::parse("0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");
const Uuid request = *Uuid::parse("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d");

void call(unsigned way, std::string_view reply) {
    ManualExecutor main;
    const HTTPSQuelvoScoringSessionClient client(*Url::parse("https://scoring.test"),
                                                 fuzz::answering(std::string(reply)));
    const Secret token(testing::scoringToken("qosd_"));
    switch (way) {
        case 0:
            fuzz::valueOrRefusal(main, client.issue(token, game));
            break;
        case 1:
            fuzz::valueOrRefusal(main, client.exchange(token, game));
            break;
        case 2:
        case 3: {
            // A play's command and a lock's: each answered in its own form.
            const char* action = way == 2 ? "add-play" : "claim-lock";
            const QuelvoScoringCommand command =
                QuelvoScoringCommand::read(testing::commandDocument(game, request, action));
            fuzz::valueOrRefusal(main, client.execute(token, command));
            break;
        }
        case 4:
            fuzz::readsOrRefuses([&] {
                const QuelvoScoringSnapshot snapshot(std::string(reply), game);
                QUELVO_FUZZ_HOLDS(snapshot.data() == reply);
            });
            break;
        default:
            // The page's own command, as the bridge hands it on.
            fuzz::readsOrRefuses([&] {
                const QuelvoScoringCommand command = QuelvoScoringCommand::read(std::string(reply));
                QUELVO_FUZZ_HOLDS(command.data == reply);
            });
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quelvo::fuzz::Choice choice = quelvo::fuzz::choose(data, size, 6);
    quelvo::call(choice.way, choice.rest);
    return 0;
}
