/*
 * Checks how a folder is revealed to the user: through a file manager on the message bus if one
 * answers, otherwise by opening the containing folder through the fallback. Each test builds its
 * own reveal object with a recording fallback and then looks at which side received the request.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/model/ModelDoubles.hpp"
#include "assembly/FileManagerReveal.hpp"
#include "peers/FileManagerStandIn.hpp"
#include "peers/PrivateMessageBus.hpp"

namespace quelvo::storage_test {
namespace {

using peers::PrivateMessageBus;

// The spaces and the "#" are there to test escaping: they must arrive as %20 and %23, since a bare
// "#" would begin a URL fragment.
const std::filesystem::path folder = "/recordings/Zorvanta Quelvo/Quelvo-Eagles vs Hawks #1";

TEST(FileManagerRevealTest, AsksTheFileManagerToShowTheItemByItsEscapedAddress) {
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    peers::FileManagerStandIn fileManager(bus.address());
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, bus.address());

    reveal.reveal(folder);
    ASSERT_TRUE(peers::iterateMainContextUntil([&] { return !fileManager.shown().empty(); }));
    EXPECT_EQ(fileManager.shown(),
              std::vector<std::string>{
                  "file:///recordings/Zorvanta%20Quelvo/Quelvo-Eagles%20vs%20Hawks%20%231"});
    EXPECT_TRUE(fallback->openedFolders.empty());
}

TEST(FileManagerRevealTest, WithoutAFileManagerOpensTheContainingFolder) {
    PrivateMessageBus bus(PrivateMessageBus::ServiceActivation::never);
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, bus.address());

    reveal.reveal(folder);
    // The fallback is awaited here because the request first has to fail on a working bus.
    ASSERT_TRUE(peers::iterateMainContextUntil([&] { return !fallback->openedFolders.empty(); }));
    EXPECT_EQ(fallback->openedFolders,
              std::vector<std::filesystem::path>{"/recordings/Zorvanta Quelvo"});
}

TEST(FileManagerRevealTest, WithoutABusOpensTheContainingFolderAtOnce) {
    auto fallback = std::make_shared<model_test::OpenedUrls>();
    FileManagerReveal reveal(fallback, "unix:path=/nonexistent/bus");
    // No main loop runs after this call, so the fallback must have been used before it returns.
    reveal.reveal(folder);
    EXPECT_EQ(fallback->openedFolders,
              std::vector<std::filesystem::path>{"/recordings/Zorvanta Quelvo"});
}

}  // namespace
}  // namespace quelvo::storage_test
