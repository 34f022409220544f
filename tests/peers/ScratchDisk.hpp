#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "peers/ScratchFilesystem.hpp"

namespace quelvo::peers {

using ScratchFilesystemKind = std::optional<ScratchFilesystem> (*)(std::uint64_t, std::string&);

// A scratch disk of `bytes`, or none with the running test marked skipped for the reason the
// machine gave; on none the test returns at once.
inline std::optional<ScratchFilesystem> scratchDiskOrSkip(ScratchFilesystemKind kind,
                                                          std::uint64_t bytes) {
    std::string refusal;
    std::optional<ScratchFilesystem> disk = kind(bytes, refusal);
    if (!disk) [&] { GTEST_SKIP() << refusal; }();
    return disk;
}

}  // namespace quelvo::peers
