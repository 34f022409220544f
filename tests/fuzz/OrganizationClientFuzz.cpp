// The organization service's replies as its client reads them, endpoint by endpoint: approval
// requests and claims, status, the games catalog, scoring leases, commands and snapshots, the
// health policy and receipts, and broadcast assignments. Each call over the fuzzed reply ends
// in a value or a clear error; what a value holds passed the client's own checks.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "organization/OrganizationFixtures.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "platform/Clock.hpp"
#include "scoring/ScoringFixtures.hpp"

namespace quelvo {
namespace {

using Capability = QuelvoOrganizationCapability;

// Goes into both the clients and the credential they are handed, so the two name the same server.
const std::string server = "https://organization.test";
// The service's replies name times near this one.
const WallTime now = WallTime(std::chrono::seconds(1'772'366'400));  // 2026-03-01T12:00:00Z
// The literal has to stay a valid UUID, since the parse result is dereferenced unchecked at
// start-up. Case 4 of call compares a granted lease's gameId with it.
const Uuid game = *Uuid::parse("0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");

// One credential serves each call that needs one, so it holds both capabilities that call asks
// for, gamesRead and scorekeeping, and two more.
QuelvoOrganizationCredential credential() {
    return testing::credentialFor(server, testing::schoolBinding(),
                                  {Capability::gamesRead, Capability::scorekeeping,
                                   Capability::broadcastControl, Capability::brandingRead});
}

QuelvoHealthReport report() {
    return QuelvoHealthReport(game, std::nullopt, 0, now, "running", "42", "x86_64",
                              {QuelvoHealthPoint(now)});
}

// Passes the game's id as the request id too.
QuelvoScoringCommand command() {
    return QuelvoScoringCommand::read(testing::commandDocument(game, game));
}

// Runs one endpoint per input, on an executor and a clock made afresh, so nothing carries over
// from one input to the next. The second reply is read only in cases 0 and 4, where a follow-up
// call needs the value that the first reply gave.
void call(unsigned way, std::string_view reply, std::string_view second) {
    ManualExecutor main;
    ManualWallClock clock(now);
    // This client and the next differ only in the reply they are answered with.
    const QuelvoOrganizationClient client(*Url::parse(server), testing::schoolBinding(),
                                          fuzz::answering(std::string(reply)), clock);
    const QuelvoOrganizationClient next(*Url::parse(server), testing::schoolBinding(),
                                        fuzz::answering(std::string(second)), clock);
    const Capability wanted[] = {Capability::gamesRead, Capability::scorekeeping};
    const QuelvoOrganizationCapabilities capabilities(std::begin(wanted), std::end(wanted));
    switch (way) {
        case 0:
            // The claim takes the pending request just read. When begin is refused there is
            // nothing to claim, and the second reply stays unread.
            if (auto pending = fuzz::valueOrRefusal(main, client.begin("Gym", capabilities))) {
                fuzz::valueOrRefusal(main, next.claim(*pending));
            }
            break;
        case 1:
            fuzz::valueOrRefusal(main, client.upgrade(credential(), "Gym", capabilities));
            break;
        case 2:
            fuzz::valueOrRefusal(main, client.status(credential()));
            break;
        case 3:
            fuzz::valueOrRefusal(main,
                                 client.games(credential(), now, now + std::chrono::hours(24)));
            break;
        case 4:
            if (auto lease = fuzz::valueOrRefusal(main, client.lease(credential(), game))) {
                // A lease for another game must not come back as a value, so this is checked
                // before the lease is used to execute a command.
                QUELVO_FUZZ_HOLDS(lease->gameId == game);
                fuzz::valueOrRefusal(main, next.execute(*lease, command()));
            }
            break;
        case 5:
            fuzz::valueOrRefusal(main, client.snapshot(credential(), game));
            break;
        case 6:
            fuzz::valueOrRefusal(main, client.healthPolicy(credential()));
            break;
        case 7:
            fuzz::valueOrRefusal(main, client.uploadHealth(credential(), report()));
            break;
        case 8:
            fuzz::valueOrRefusal(main, client.broadcast(credential(), game, true));
            break;
        // Takes way 9, the last of the ten. The call is checked for ending or refusing, with no
        // value looked at.
        default:
            fuzz::endsOrRefuses(main, client.acknowledge(credential()));
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The 10 counts the cases of call, 0 to 8 and the default. A new case needs a larger number
    // here, or it is not reached.
    const quelvo::fuzz::Choice choice = quelvo::fuzz::choose(data, size, 10);
    // Valid JSON holds no raw NUL byte, so the separator cannot cut a well-formed reply in two.
    const auto [reply, second] = quelvo::fuzz::splitAtNul(choice.rest);
    quelvo::call(choice.way, reply, second);
    return 0;
}
