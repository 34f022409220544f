#pragma once

#include <gtest/gtest.h>

#include "peers/MediaProbe.hpp"

namespace quelvo::peers {

// The program as it goes out to a server: H.264 Constrained Baseline at 1280×720, and AAC.
inline void expectPublishedProgram(const MediaProbe& probe) {
    const ProbedStream& video = probe.firstStream("video");
    EXPECT_EQ(video.codecName, "h264");
    EXPECT_EQ(video.profile, "Constrained Baseline");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(probe.firstStream("audio").codecName, "aac");
}

}  // namespace quelvo::peers
