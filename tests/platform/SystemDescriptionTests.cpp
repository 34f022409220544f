/*
 * Compares the reported system name, memory size and computer name with what the kernel and a
 * machine-info file say. Expected values are read from the running machine, so the tests hold on
 * different computers.
 */
#include "platform/SystemDescription.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

std::string firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

TEST(SystemDescription, NamesTheKernelAsItNamesItself) {
    EXPECT_EQ(SystemDescription::operatingSystem(), firstLineOf("/proc/sys/kernel/ostype") + " " +
                                                        firstLineOf("/proc/sys/kernel/osrelease") +
                                                        " " +
                                                        firstLineOf("/proc/sys/kernel/version"));
}

TEST(SystemDescription, CountsTheMemoryTheKernelManages) {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kilobytes = 0;
    // The first line reads like "MemTotal: 16384 kB", and the kernel's kB is 1024 bytes, so that
    // example gives 16777216 bytes.
    meminfo >> key >> kilobytes;
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_EQ(SystemDescription::physicalMemoryBytes(), kilobytes * 1024);
}

TEST(SystemDescription, NamesTheComputerAsTheDesktopDoes) {
    // The last byte is kept out of the call and stays zero, so the name is terminated even if it
    // was cut.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    peers::TemporaryFolder folder;
    // Values follow shell quoting: 'Ann', an escaped quote and 's Laptop' join into one word. A
    // missing, empty, unclosed or non-UTF-8 name (0xFF never occurs in UTF-8) falls back to the
    // host name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PRETTY_HOSTNAME=\"Gym Laptop \\\"B\\\"\"\n", "Gym Laptop \"B\""},
        {"ICON_NAME=computer-laptop\nPRETTY_HOSTNAME='Ann'\\''s Laptop'\n", "Ann's Laptop"},
        {"PRETTY_HOSTNAME=Press\\ Box\n", "Press Box"},
        {"ICON_NAME=computer-laptop\n", host},
        {"PRETTY_HOSTNAME=\"\"\n", host},
        {"PRETTY_HOSTNAME=\"unclosed\n", host},
        {"PRETTY_HOSTNAME=\"Cam\xFF\"\n", host},
    };
    for (const auto& [contents, name] : cases) {
        EXPECT_EQ(SystemDescription::computerName(folder.write("machine-info", contents)), name)
            << contents;
    }
    EXPECT_EQ(SystemDescription::computerName(folder.path() / "absent"), host);
}

}  // namespace
}  // namespace quelvo
