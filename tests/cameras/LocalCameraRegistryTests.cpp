/*
 * Checks the rules for building a camera endpoint and the registry that stores endpoints by id. An
 * endpoint is made from id, name, host, port and key, and anything unusable yields an empty
 * optional. The registry replaces entries with the same id, prunes to a given set, lists its
 * entries as capture devices and is shared between threads. RegisteredLocalCameras looks cameras
 * up in that registry when asked to connect.
 */
#include "cameras/LocalCameraRegistry.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cameras/RegisteredLocalCameras.hpp"

namespace quelvo {
namespace {

constexpr const char* key = "00112233445566778899aabbccddeeff";

// Host, port and key are fixed valid values, so the dereference holds and tests vary only id and
// name. The stored id gains a prefix: "one" becomes "lan:one".
LocalCameraEndpoint named(const std::string& id, const std::string& name) {
    return *LocalCameraEndpoint::make(id, name, "192.168.1.20", 9710, key);
}

TEST(LocalCameraEndpointTest, NormalizesKeys) {
    // Spaces, tabs and hyphens are dropped and letters become upper case; what remains must be
    // exactly 16 or 32 hex digits. So 24 digits fail although they lie between the two lengths.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"0011 2233\t4455-6677 8899-aabb ccdd eeff", "00112233445566778899AABBCCDDEEFF"},
        {"0123456789abcdef", "0123456789ABCDEF"},
        {std::string(24, 'a'), std::nullopt},
        {"", std::nullopt},
        {std::string(15, 'a'), std::nullopt},
        {std::string(17, 'a'), std::nullopt},
        {std::string(33, 'a'), std::nullopt},
        {std::string(31, 'a') + "G", std::nullopt},
        {"0123456789abcde\u00df", std::nullopt},
    };
    for (const auto& [text, normalized] : cases)
        EXPECT_EQ(LocalCameraEndpoint::normalizedKey(text), normalized) << text;
}

TEST(LocalCameraEndpointTest, MakesOnlyUsableEndpoints) {
    EXPECT_FALSE(LocalCameraEndpoint::make("c", "n", "10.0.0.2", 0, key));
    EXPECT_FALSE(LocalCameraEndpoint::make("c", "n", "10.0.0.2", 65536, key));
    EXPECT_FALSE(LocalCameraEndpoint::make("c", "n", "", 9000, key));
    EXPECT_FALSE(LocalCameraEndpoint::make("c", "n", "10.0.0.2", 9000, "not a key"));
    EXPECT_EQ(LocalCameraEndpoint::make("c", "n", "10.0.0.2", 1, key)->port, 1);
    EXPECT_EQ(LocalCameraEndpoint::make("c", "n", "10.0.0.2", 65535, key)->port, 65535);
    EXPECT_EQ(LocalCameraEndpoint::make("abc", "n", "h", 1, key)->id, "lan:abc");
    // An empty id is accepted and leaves just the prefix, unlike an empty host, which is refused.
    EXPECT_EQ(LocalCameraEndpoint::make("", "n", "h", 1, key)->id, "lan:");
}

TEST(LocalCameraEndpointTest, OptionsComeFromTheTableAndDescriptionsHideTheKey) {
    const LocalCameraEndpoint endpoint =
        *LocalCameraEndpoint::make("c", "n", "a?passphrase=x", 9000, key);
    // The host tries to supply its own passphrase, yet the list still holds the normalized key.
    // Comparing vectors also fixes the order of the options.
    const std::vector<LocalCameraEndpoint::SrtOption> expected = {
        {"transtype", "live"}, {"latency", "160"},
        {"conntimeo", "2000"}, {"passphrase", "00112233445566778899AABBCCDDEEFF"},
        {"pbkeylen", "16"},    {"enforcedencryption", "true"}};
    EXPECT_EQ(endpoint.srtOptions(), expected);
    std::ostringstream description;
    description << endpoint;
    // The searched part of the key has no letters, so it would be found whether the key was
    // printed in lower or upper case.
    EXPECT_EQ(description.str().find("00112233"), std::string::npos);
    EXPECT_NE(description.str().find("[redacted]"), std::string::npos);
}

TEST(LocalCameraRegistryTest, ReplacesPrunesAndLooksUp) {
    LocalCameraRegistry registry;
    EXPECT_TRUE(registry.devices().empty());
    registry.add(named("one", "First"));
    registry.add(named("one", "Second"));
    registry.add(named("two", "Other"));
    EXPECT_EQ(registry.endpoint("lan:one")->name, "Second");
    // Lookups need the full prefixed id; the bare one finds nothing.
    EXPECT_FALSE(registry.endpoint("one"));
    // Ids that are not registered, like the second one here, are ignored and not added.
    registry.retainOnly({"lan:two", "lan:gone"});
    EXPECT_FALSE(registry.endpoint("lan:one"));
    EXPECT_TRUE(registry.endpoint("lan:two"));
    registry.retainOnly({});
    EXPECT_TRUE(registry.devices().empty());
}

TEST(LocalCameraRegistryTest, ListsDevicesByComposedNameInScalarOrder) {
    LocalCameraRegistry registry;
    registry.add(named("1", "b"));
    registry.add(named("2", "A"));
    registry.add(named("3", "a"));
    registry.add(named("4", "e\u0301"));  // composes to U+00E9, after every ASCII letter
    registry.add(named("5", "f"));
    // Upper case sorts before lower case because code points are compared. The accented name sorts
    // as U+00E9, after f (U+0066); uncomposed it would start with e and come before f. The listed
    // title keeps its original uncomposed form.
    const std::vector<CaptureDevice> expected = {{"lan:2", "A \u00B7 Wi-Fi"},
                                                 {"lan:3", "a \u00B7 Wi-Fi"},
                                                 {"lan:1", "b \u00B7 Wi-Fi"},
                                                 {"lan:5", "f \u00B7 Wi-Fi"},
                                                 {"lan:4", "e\u0301 \u00B7 Wi-Fi"}};
    EXPECT_EQ(registry.devices(), expected);
}

TEST(LocalCameraRegistryTest, ServesManyThreadsAtOnce) {
    LocalCameraRegistry registry;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the registry is shared by reference on purpose.
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < 200; ++i) {
                // i % 5 repeats five ids per thread, so 800 calls to add leave 4 * 5 = 20 distinct
                // devices.
                registry.add(named(std::to_string(t) + "-" + std::to_string(i % 5), "n"));
                registry.devices();
                // Looks up an id that thread 0 keeps replacing, so reads overlap with writes to
                // the same entry.
                registry.endpoint("lan:0-1");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(registry.devices().size(), 20u);
}

TEST(RegisteredLocalCamerasTest, StartsNothingForAnUnknownCamera) {
    LocalCameraRegistry registry;
    RegisteredLocalCameras cameras(registry);
    // An unknown id returns null, and null handlers suffice because no receiver is started.
    EXPECT_EQ(cameras.connect("lan:missing", nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace quelvo
