// The school health service's replies as the organization client reads them (the policy and
// an upload's receipt), and the health outbox's entries as a crash or a full disk may leave
// them: a waiting report, or an entry set aside as damaged; never a crash or a stuck queue.
#include <stdlib.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "organization/OrganizationFixtures.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "schoolhealth/QuelvoHealthOutbox.hpp"

namespace quelvo {
namespace {

using Capability = QuelvoOrganizationCapability;

const std::string server = "https://organization.test";
const WallTime now = WallTime(std::chrono::seconds(1'772'366'400));  // 2026-03-01T12:00:00Z
const Uuid entry = *Uuid::parse("0C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F");

void reply(bool policy, std::string_view body) {
    ManualExecutor main;
    ManualWallClock clock(now);
    const QuelvoOrganizationClient client(*Url::parse(server), testing::schoolBinding(),
                                          fuzz::answering(std::string(body)), clock);
    const QuelvoOrganizationCredential credential = testing::credentialFor(
        server, testing::schoolBinding(), {Capability::gamesRead, Capability::broadcastControl});
    if (policy) {
        fuzz::valueOrRefusal(main, client.healthPolicy(credential));
    } else {
        fuzz::valueOrRefusal(
            main,
            client.uploadHealth(credential, QuelvoHealthReport(entry, std::nullopt, 0, now,
                                                               "running", "42", "x86_64", {})));
    }
}

// A folder of this process's own for the outbox, made on first use.
const std::filesystem::path& outboxFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quelvo-fuzz-XXXXXX").string();
        QUELVO_FUZZ_HOLDS(::mkdtemp(pattern.data()) != nullptr);
        static const std::filesystem::path made = pattern;
        std::atexit([] { std::filesystem::remove_all(made); });
        return made / "Outbox";
    }();
    return folder;
}

void storedEntry(std::string_view bytes) {
    const std::filesystem::path& root = outboxFolder();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::filesystem::permissions(root, std::filesystem::perms::owner_all);
    const std::filesystem::path file = root / (entry.upperText() + ".json");
    std::ofstream(file, std::ios::binary) << bytes;
    ManualExecutor main;
    QuelvoHealthOutbox outbox(root, 1 << 20);
    const auto waiting = fuzz::valueOrRefusal(main, outbox.pending(now));
    // Read as an entry, or set aside: never left to be read again and again.
    if (waiting && !waiting->empty()) {
        QUELVO_FUZZ_HOLDS(waiting->size() == 1 && waiting->front().id == entry);
    } else {
        QUELVO_FUZZ_HOLDS(!std::filesystem::exists(file));
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quelvo::fuzz::Choice choice = quelvo::fuzz::choose(data, size, 3);
    if (choice.way < 2) {
        quelvo::reply(choice.way == 1, choice.rest);
    } else {
        quelvo::storedEntry(choice.rest);
    }
    return 0;
}
