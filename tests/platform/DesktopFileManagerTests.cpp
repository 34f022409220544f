#include "platform/DesktopFileManager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "peers/BusServiceStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"

namespace quelvo {
namespace {

constexpr const char* fileManagerInterface =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

struct FileManagerOnBus {
    peers::PrivateMessageBus bus{peers::PrivateMessageBus::ServiceActivation::never};
    peers::BusServiceStandIn service{bus.address(), "org.freedesktop.FileManager1",
                                     "/org/freedesktop/FileManager1", fileManagerInterface};
};

// The path reaches the file manager as one escaped URI inside the message: characters a shell
// or a URI would read otherwise arrive as part of the file's own name.
TEST(DesktopFileManager, ShowsTheFileAsItsUri) {
    FileManagerOnBus desktop;
    ASSERT_TRUE(desktop.service.serving());
    const DesktopFileManager fileManager(desktop.bus.address());

    EXPECT_TRUE(fileManager.showItem("/videos/Zorvanta Quelvo/Replay #1;$(true)%.mov"));
    const auto calls = desktop.service.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ShowItems");
    EXPECT_EQ(calls[0].arguments,
              "(['file:///videos/Zorvanta%20Quelvo/Replay%20%231%3B$(true)%25.mov'], '')");
}

TEST(DesktopFileManager, ReportsWhenNoFileManagerAnswers) {
    peers::PrivateMessageBus bus(peers::PrivateMessageBus::ServiceActivation::never);
    const DesktopFileManager fileManager(bus.address());
    EXPECT_FALSE(fileManager.showItem("/videos/Replay.mov"));
    // A relative name has no URI, and nothing is sent for it.
    FileManagerOnBus desktop;
    ASSERT_TRUE(desktop.service.serving());
    EXPECT_FALSE(DesktopFileManager(desktop.bus.address()).showItem("Replay.mov"));
    EXPECT_TRUE(desktop.service.calls().empty());
}

}  // namespace
}  // namespace quelvo
