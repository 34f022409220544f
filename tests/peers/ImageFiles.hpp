#pragma once

#include <string>

namespace quelvo::peers {

// Real image files written by ffmpeg from generated pictures, so a decoder reads them whole.
// `size` is ffmpeg's "WIDTHxHEIGHT".
std::string encodedImage(const std::string& picture, const std::string& pixelFormat,
                         const std::string& codec);
// Half-transparent blue (51, 102, 204, alpha 128).
std::string solidPng(const std::string& size);
// Opaque red (0xCC2020).
std::string solidJpeg(const std::string& size);

}  // namespace quelvo::peers
