/*
 * Has ffmpeg draw a single frame from a generated source and write the encoded image to standard
 * output, which is returned as bytes without a file on disk.
 */
#include "peers/ImageFiles.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

std::string encodedImage(const std::string& picture, const std::string& pixelFormat,
                         const std::string& codec) {
    const auto outcome =
        ChildProcess::run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", picture, "-frames:v", "1",
                           "-pix_fmt", pixelFormat, "-f", "image2pipe", "-c:v", codec, "-"},
                          std::chrono::seconds(30));
    // A failure is recorded but does not stop the test, and the caller gets whatever output there
    // was.
    EXPECT_TRUE(outcome.exit.succeeded()) << outcome.standardError;
    return outcome.standardOutput;
}

std::string solidPng(const std::string& size) {
    // The rgba format gives geq an alpha channel to fill.
    return encodedImage("nullsrc=s=" + size + ",format=rgba,geq=r=51:g=102:b=204:a=128", "rgba",
                        "png");
}

std::string solidJpeg(const std::string& size) {
    // This pixel format is full range and keeps colour at full resolution.
    return encodedImage("color=c=0xCC2020:s=" + size, "yuvj444p", "mjpeg");
}

}  // namespace quelvo::peers
