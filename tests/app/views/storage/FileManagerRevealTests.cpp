/*
 * Checks how a recording is shown in the desktop's file manager: over D-Bus when one answers, and
 * otherwise by opening the containing folder through a fallback. Each test hands in its own bus
 * address, so the desktop's session bus is not involved. With a bus the outcome arrives through
 * the GLib main context, which the tests have to run.
 */
#include "assembly/FileManagerReveal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/model/DesktopDoubles.hpp"
#include "peers/BusServiceStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"

namespace quelvo::storage_test {
namespace {

using peers::PrivateMessageBus;

constexpr const char* fileManagerInterface =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

// The service needs the bus address, so the bus is declared first and outlives it.
struct FileManagerOnBus {
    PrivateMessageBus bus{PrivateMessageBus::ServiceActivation::never};
    peers::BusServiceStandIn service{bus.address(), "org.freedesktop.FileManager1",
                                     "/org/freedesktop/FileManager1", fileManagerInterface};
};

// Runs the thread's GLib main context, where the reveal's answer arrives, until `done` holds or
// ten seconds passed; true when it held.
template <typename Done>
bool iterateUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        // Does not block, so the deadline is checked even when no event comes; the short sleep
        // keeps the loop from spinning.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so that a timeout gives false unless the condition has just come true.
    return done();
}

// The spaces and the "#" must be escaped in a URI, where a bare "#" would start a fragment.
const std::filesystem::path folder = "/recordings/Zorvanta Quelvo/Quelvo-Eagles vs Hawks #1";

// The path reaches the file manager as one escaped URI inside the message: characters a shell
// or a URI would read otherwise arrive as part of the item's own name.
TEST(FileManagerRevealTest, AsksTheFileManagerToShowTheItemByItsEscapedAddress) {
    FileManagerOnBus desktop;
    ASSERT_TRUE(desktop.service.serving());
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, desktop.bus.address());

    reveal.reveal(folder);
    reveal.reveal("/videos/Replay #1;$(true)%.mov");
    ASSERT_TRUE(iterateUntil([&] { return desktop.service.calls().size() == 2; }));
    const auto calls = desktop.service.calls();
    EXPECT_EQ(calls[0].method, "ShowItems");
    EXPECT_EQ(calls[0].arguments,
              "(['file:///recordings/Zorvanta%20Quelvo/Quelvo-Eagles%20vs%20Hawks%20%231'], '')");
    // ";" becomes %3B and "%" becomes %25, while "$", "(" and ")" may stand in a URI path as they
    // are.
    EXPECT_EQ(calls[1].arguments, "(['file:///videos/Replay%20%231%3B$(true)%25.mov'], '')");
    EXPECT_TRUE(fallback->openedFolders.empty());
}

TEST(FileManagerRevealTest, WithoutAFileManagerOpensTheContainingFolder) {
    // Nothing owns the file manager's name and the bus starts no service for it, so the call fails
    // and the fallback takes over.
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, bus.address());

    reveal.reveal(folder);
    ASSERT_TRUE(iterateUntil([&] { return !fallback->openedFolders.empty(); }));
    EXPECT_EQ(fallback->openedFolders,
              std::vector<std::filesystem::path>{"/recordings/Zorvanta Quelvo"});
}

TEST(FileManagerRevealTest, WithoutABusOpensTheContainingFolderAtOnce) {
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, "unix:path=/nonexistent/bus");
    reveal.reveal(folder);
    // Checked without running the main context, so the fallback must have been called inside
    // reveal().
    EXPECT_EQ(fallback->openedFolders,
              std::vector<std::filesystem::path>{"/recordings/Zorvanta Quelvo"});
}

}  // namespace
}  // namespace quelvo::storage_test
