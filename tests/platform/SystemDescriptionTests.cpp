#include "platform/SystemDescription.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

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
    meminfo >> key >> kilobytes;
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_EQ(SystemDescription::physicalMemoryBytes(), kilobytes * 1024);
}

}  // namespace
}  // namespace quelvo
