/*
 * Tests the search for phones that advertise themselves as cameras, using a real Avahi daemon on
 * its own bus. The first tests check the descriptor rules alone, without a daemon. The fixture
 * then publishes services through child processes, starts NearbyCameras and runs a ManualExecutor
 * until the message or the camera list reaches the expected state. Nothing is observed without
 * running that executor, and tests of time limits advance its clock by hand.
 */
#include "cameras/NearbyCameras.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "peers/AvahiDaemon.hpp"
#include "peers/AvahiServicePublisher.hpp"
#include "platform/ManualExecutor.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Camera = NearbyCameras::Camera;

TEST(NearbyCamerasDescriptor, AcceptsOnlyVersionTwoOfVideoByteForByte) {
    struct Case {
        std::vector<std::string> txt;
        bool accepted;
    };
    // Entry order and additional entries do not matter, but both required entries must match
    // exactly: a trailing space, a leading zero or a different letter case is enough to refuse.
    const std::vector<Case> cases = {
        {{"version=2", "media=video"}, true},   {{"media=video", "other=x", "version=2"}, true},
        {{"version=2 ", "media=video"}, false}, {{"version=02", "media=video"}, false},
        {{"version=3", "media=video"}, false},  {{"version=2", "media=Video"}, false},
        {{"version=2", "media=video "}, false}, {{"version=2"}, false},
        {{"version", "media=video"}, false},    {{"Version=2", "media=video"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NearbyCameras::speaksThisVersion(c.txt), c.accepted)
            << ::testing::PrintToString(c.txt);
    }
}

TEST(NearbyCamerasDescriptor, NamesAreValidUtf8CutToEightyCharacters) {
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";  // é, two bytes each
    std::string combined;
    for (int i = 0; i < 90; ++i) combined += "e\xCC\x81";  // e and a combining accent
    const std::string cut(80, 'x');
    struct Case {
        std::optional<std::string> value;
        std::string shown;
    };
    // The limit counts characters as a reader sees them, not bytes: 80 two-byte letters keep 160
    // bytes, and 80 pairs of e and accent keep 80 * 3 = 240. A missing or invalid name gives the
    // default, while an empty one stays empty.
    const std::vector<Case> cases = {
        {"Sideline", "Sideline"},          {"", ""},
        {std::nullopt, "Local camera"},    {"\xFF\xFE", "Local camera"},
        {"Cam\xC3", "Local camera"},       {std::string(300, 'x'), cut},
        {accents, accents.substr(0, 160)}, {combined, combined.substr(0, 240)},
    };
    for (const Case& c : cases) EXPECT_EQ(NearbyCameras::displayName(c.value), c.shown);
}

// One daemon for the suite: the D-Bus library reads the system bus's address once a process.
class NearbyCamerasTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The daemon has to exist first, as its bus address goes into the environment, and that
        // must be set before the first search touches the bus.
        avahi = new peers::AvahiDaemon();
        setenv("DBUS_SYSTEM_BUS_ADDRESS", avahi->busAddress().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete avahi;
        avahi = nullptr;
    }

    // Nothing heard in an earlier test is still cached.
    NearbyCamerasTest() { avahi->restart(); }

    // Runs the executor until the condition holds or 30 s pass, and returns whether it held. The
    // condition is checked on the test's own thread, so it may read nearby directly.
    bool settle(const std::function<bool()>& done) { return main.runUntil(done, 30s); }
    bool shows(const std::string& message) {
        return settle([&] { return nearby.message() == message; });
    }
    // The caller keeps the returned process and can call stop() on it to withdraw the phone.
    // Without a host the phone is expected to resolve to the loopback address.
    std::unique_ptr<peers::ChildProcess> phone(const std::string& name,
                                               const std::vector<std::string>& txt,
                                               const std::string& host = {}, int port = 4567) {
        return avahi->publish(name, "_kq-camera._tcp", port, txt, host);
    }

    static inline peers::AvahiDaemon* avahi = nullptr;
    // Must stay declared before nearby, which is constructed with it and has to be destroyed
    // first.
    ManualExecutor main;
    NearbyCameras nearby{main};
};

TEST_F(NearbyCamerasTest, ListsAPhoneUntilItGoes) {
    EXPECT_EQ(nearby.message(), NearbyCameras::searching);
    auto sideline = phone("Sideline Session", {"version=2", "media=video", "name=Bench Phone"});
    // Carries an acceptable descriptor under another service type, so the exact one-entry list
    // below shows that the type is filtered too.
    auto unrelated = avahi->publish("Printer", "_ipp._tcp", 631, {"version=2", "media=video"});
    nearby.start();
    ASSERT_TRUE(shows(NearbyCameras::listed)) << nearby.message();
    EXPECT_EQ(nearby.cameras(),
              (std::vector<Camera>{{"Sideline Session", "Bench Phone", "127.0.0.1", 4567}}));

    // No name entry is given, so the default name is expected while the id is still the service
    // name.
    auto second = phone("End Zone", {"version=2", "media=video"}, {}, 4600);
    ASSERT_TRUE(settle([&] { return nearby.cameras().size() == 2; }));
    EXPECT_EQ(nearby.cameras()[1], (Camera{"End Zone", "Local camera", "127.0.0.1", 4600}));

    sideline->stop();
    ASSERT_TRUE(settle([&] { return nearby.cameras().size() == 1; }));
    EXPECT_EQ(nearby.cameras()[0].id, "End Zone");
    EXPECT_EQ(nearby.message(), NearbyCameras::listed);
}

TEST_F(NearbyCamerasTest, RefusedDescriptorsAreNotListed) {
    const std::vector<std::vector<std::string>> refused = {
        {"version=2 ", "media=video"},
        {"version=02", "media=video"},
        {"version=2", "media=Video"},
        {"version=2"},
    };
    int index = 0;
    for (const auto& txt : refused) {
        // The counter gives every phone its own service name, so a record left from the previous
        // round cannot pass for the new one.
        auto old = phone("Old Phone " + std::to_string(index++), txt);
        // A new search for each descriptor starts without the message of the round before, which
        // would otherwise satisfy the wait at once.
        NearbyCameras fresh{main};
        fresh.start();
        EXPECT_TRUE(settle([&] { return fresh.message() == NearbyCameras::updatePhoneApp; }))
            << ::testing::PrintToString(txt) << fresh.message();
        EXPECT_TRUE(fresh.cameras().empty());
        old->stop();
    }
}

TEST_F(NearbyCamerasTest, NamesComeFromTheDescriptor) {
    nearby.start();
    auto invalid = phone("Invalid Name", {"version=2", "media=video", "name=Cam\xFF"});
    auto longName =
        phone("Long Name", {"version=2", "media=video", "name=" + std::string(200, 'n')});
    auto empty = phone("Empty Name", {"version=2", "media=video", "name="});
    ASSERT_TRUE(settle([&] { return nearby.cameras().size() == 3; }));
    // Keyed by service name, because the three phones may be found in any order.
    std::map<std::string, std::string> names;
    for (const Camera& camera : nearby.cameras()) names[camera.id] = camera.name;
    EXPECT_EQ(names["Invalid Name"], "Local camera");
    EXPECT_EQ(names["Long Name"], std::string(80, 'n'));
    EXPECT_EQ(names["Empty Name"], "");
}

TEST_F(NearbyCamerasTest, APhoneIsListedWhenItsDescriptorArrives) {
    nearby.start();
    // Published with no descriptor entries at all, so the phone is found but cannot be judged yet;
    // it is neither listed nor refused.
    peers::AvahiServicePublisher late("Late Phone", "_kq-camera._tcp", 4567, {});
    ASSERT_TRUE(shows(NearbyCameras::waitingForDescriptor)) << nearby.message();
    EXPECT_TRUE(nearby.cameras().empty());
    late.replaceTxt({"version=2", "media=video", "name=Late"});
    ASSERT_TRUE(shows(NearbyCameras::listed)) << nearby.message();
    EXPECT_EQ(nearby.cameras(), (std::vector<Camera>{{"Late Phone", "Late", "127.0.0.1", 4567}}));
    // A later descriptor that fails a check changes only the line.
    late.replaceTxt({"version=3", "media=video"});
    ASSERT_TRUE(shows(NearbyCameras::updatePhoneApp)) << nearby.message();
    EXPECT_EQ(nearby.cameras().size(), 1u);
    // Changed back at once, the record is still known, so only the going of the one it
    // replaced tells of the change.
    late.replaceTxt({"version=2", "media=video", "name=Late"});
    ASSERT_TRUE(shows(NearbyCameras::listed)) << nearby.message();
}

TEST_F(NearbyCamerasTest, APhoneOnlyOnIPv6IsNotListed) {
    // Gives the host name an IPv6 address only, then publishes a phone on that name. The
    // descriptor is acceptable, so only the address keeps it off the list.
    auto address = avahi->address("v6phone.local", "2001:db8::5");
    auto v6 = phone("V6 Phone", {"version=2", "media=video"}, "v6phone.local");
    nearby.start();
    ASSERT_TRUE(shows(NearbyCameras::needsIPv4)) << nearby.message();
    EXPECT_TRUE(nearby.cameras().empty());
}

TEST_F(NearbyCamerasTest, AnAddressOffThisComputersNetworksIsNotListed) {
    // The phone resolves to an IPv4 address that belongs to none of this computer's networks. That
    // counts as a failed lookup, with a different message from the IPv6 case.
    auto address = avahi->address("farphone.local", "198.51.100.7");
    auto far = phone("Far Phone", {"version=2", "media=video"}, "farphone.local");
    nearby.start();
    ASSERT_TRUE(shows(NearbyCameras::lookupFailed)) << nearby.message();
    EXPECT_TRUE(nearby.cameras().empty());
}

TEST_F(NearbyCamerasTest, AResolutionThatTakesFiveSecondsFails) {
    // The host name has no address record, so the resolution never ends on its own soon.
    auto lost = phone("Lost Phone", {"version=2", "media=video"}, "nowhere.local");
    nearby.start();
    ASSERT_TRUE(shows(NearbyCameras::found));
    // The limit is tested from both sides: with five seconds, at 4999 ms the message is unchanged,
    // and the last millisecond makes the lookup fail. The clock is advanced by hand, so the test
    // does not wait that long.
    main.advance(NearbyCameras::resolveTimeLimit - 1ms);
    EXPECT_EQ(nearby.message(), NearbyCameras::found);
    main.advance(1ms);
    EXPECT_EQ(nearby.message(), NearbyCameras::lookupFailed);
    EXPECT_TRUE(nearby.cameras().empty());
}

TEST_F(NearbyCamerasTest, StopAndStartKeepTheListAndSearchAgain) {
    auto first = phone("First Phone", {"version=2", "media=video"});
    nearby.start();
    ASSERT_TRUE(shows(NearbyCameras::listed));
    nearby.stop();
    // While the search is stopped one phone appears and the other goes, and neither change may
    // reach the list.
    auto second = phone("Second Phone", {"version=2", "media=video"});
    first->stop();
    // Runs whatever is still queued, so a change that slipped past stop() would show in the checks
    // below.
    main.runUntilIdle();
    EXPECT_EQ(nearby.cameras().size(), 1u);
    EXPECT_EQ(nearby.message(), NearbyCameras::listed);
    nearby.start();
    // Waits only for the second phone to be listed; whether the first has gone by then is left
    // open.
    ASSERT_TRUE(settle([&] {
        return std::any_of(nearby.cameras().begin(), nearby.cameras().end(),
                           [](const Camera& camera) { return camera.id == "Second Phone"; });
    }));
}

TEST(NearbyCamerasWithoutDaemon, ReportsTheSearchFailedOnce) {
    // Points the bus at a socket path that does not exist. This test does not use the fixture, so
    // it starts no daemon.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quelvo-bus", 1);
    ManualExecutor main;
    NearbyCameras nearby{main};
    nearby.start();
    // The failure is awaited through the executor rather than read straight after start(), since
    // it may be reported later.
    ASSERT_TRUE(main.runUntil([&] { return nearby.message() == NearbyCameras::searchFailed; }, 30s))
        << nearby.message();
    EXPECT_TRUE(nearby.cameras().empty());
}

}  // namespace
}  // namespace quelvo
