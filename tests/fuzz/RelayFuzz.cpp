// The relay services' replies as their clients read them (version 1 and version 2 pairing,
// the code's resolved session and an input's grant) and the relay and device credentials as the
// keyring returns them after a crash. Each a value or a clear error within the clients' 8,192
// bytes; a stored credential that reads writes back as the same stored form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/JsonWriter.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "relay/HTTPSQuelvoDevicePairingClient.hpp"
#include "relay/HTTPSRelayContributionClient.hpp"
#include "relay/HTTPSRelayPairingClient.hpp"
#include "relay/QuelvoDeviceApproval.hpp"
#include "relay/RelayContributionGrant.hpp"
#include "relay/RelayDeviceCredential.hpp"
#include "relay/RelayFixtures.hpp"
#include "relay/RelayResolvedSession.hpp"

namespace quelvo {
namespace {

// What the vaults allow a stored item.
constexpr std::size_t storedItemLimit = 64 * 1024;

// Ways 0 to 5 send the reply through a pairing client as the answer to a request, while ways 6 to
// 9 hand the same bytes straight to a decoder and leave the executor idle.
void call(unsigned way, std::string_view reply) {
    ManualExecutor main;
    const Url server = *Url::parse("https://relay.test");
    const Secret token(testing::relayDeviceToken);
    switch (way) {
        case 0:
        case 1:
        // Three ways share one client construction, and the ifs below then pick exactly one call
        // by the same number.
        case 2: {
            HTTPSRelayPairingClient client(server, fuzz::answering(std::string(reply)));
            if (way == 0) fuzz::valueOrRefusal(main, client.begin("Gym"));
            if (way == 1)
                fuzz::valueOrRefusal(main, client.claim(Secret(testing::relayPairingTicket)));
            if (way == 2) fuzz::valueOrRefusal(main, client.check(token));
            break;
        }
        case 3:
        case 4:
        case 5: {
            HTTPSQuelvoDevicePairingClient client(server, fuzz::answering(std::string(reply)));
            // Ways 3 to 5 mirror 0 to 2 with begin, claim and check, but begin here also names the
            // capabilities it asks for.
            if (way == 3) {
                fuzz::valueOrRefusal(main,
                                     client.begin("Gym", {QuelvoDeviceCapability::broadcast}));
            }
            if (way == 4)
                fuzz::valueOrRefusal(main, client.claim(Secret(testing::relayPairingTicket)));
            if (way == 5) fuzz::valueOrRefusal(main, client.check(token));
            break;
        }
        case 6:
            fuzz::readsOrRefuses([&] { RelayResolvedSession::decode(reply, "12345"); });
            break;
        case 7: {
            const RelayContributionConfiguration config(*Url::parse("https://control.relay.test/"),
                                                        "rtmps://ingest.relay.test:443");
            // Decoding is only half of the reading: connection then judges the grant against a
            // fixed configuration, session, input and time. Both run in one guard, so a refusal
            // from either is accepted, and the fixed time lets a saved input end the same way on
            // later runs.
            fuzz::readsOrRefuses([&] {
                decodeJson<RelayContributionGrant>(reply, HTTPSRelayContributionClient::replyLimit)
                    .connection(config, testing::relaySession, "input-7", testing::relayNow);
            });
            break;
        }
        case 8: {
            std::optional<QuelvoDeviceApproval> approval;
            fuzz::readsOrRefuses([&] {
                // The assignment comes before validate, so an approval that decodes but fails
                // validation still goes through the round trip below. Only a failed decode leaves
                // it empty.
                approval = decodeJson<QuelvoDeviceApproval>(reply, storedItemLimit);
                approval->validate();
            });
            if (!approval) break;
            const std::string written = writeJson(approval->toJson());
            // Compares two written forms rather than the input, which may differ in spacing alone.
            // This second decode stands outside readsOrRefuses, so an exception on text the
            // program wrote itself is not taken as a refusal.
            QUELVO_FUZZ_HOLDS(
                writeJson(decodeJson<QuelvoDeviceApproval>(written, storedItemLimit).toJson()) ==
                written);
            break;
        }
        // Way 9. The credential is set only once both the JSON parse and fromStored have
        // succeeded, so a refusal by either ends the case at the check below.
        default: {
            std::optional<RelayDeviceCredential> credential;
            fuzz::readsOrRefuses([&] {
                credential = RelayDeviceCredential::fromStored(parseJson(reply, storedItemLimit));
            });
            if (!credential) break;
            const std::string written = writeJson(credential->toJson());
            QUELVO_FUZZ_HOLDS(
                writeJson(RelayDeviceCredential::fromStored(parseJson(written, storedItemLimit))
                              .toJson()) == written);
        }
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Ten ways, 0 to 8 and the default, must match the switch in call. The rest of the input is a
    // single reply, not split in two.
    const quelvo::fuzz::Choice choice = quelvo::fuzz::choose(data, size, 10);
    quelvo::call(choice.way, choice.rest);
    return 0;
}
