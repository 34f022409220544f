/*
 * Translates the program's encoder settings into an ffmpeg command-line fragment, video options
 * first and audio last. Optional settings add arguments when present; otherwise ffmpeg's or the
 * preset's own defaults stand.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "outputs/encoding/H264Encoder.hpp"

namespace quelvo::bench {

// ffmpeg's options for one output encoded as the program's x264 and AAC encoders are set up,
// so that a peer makes the same encodes.
inline std::vector<std::string> ffmpegEncoderOptions(const H264EncoderSettings& video,
                                                     std::int64_t audioBitRate) {
    std::vector<std::string> options{"-c:v",       "libx264",
                                     "-preset",    video.preset,
                                     "-threads",   std::to_string(video.threads),
                                     "-profile:v", profileName(video.profile),
                                     "-b:v",       std::to_string(video.bitRate),
                                     "-g",         std::to_string(video.keyFrameInterval)};
    if (video.delay == H264Delay::none) {
        options.insert(options.end(), {"-tune", "zerolatency"});
    } else {
        // Sets the lookahead length explicitly, since the preset would otherwise choose it, and
        // turns off the extra buffer of x264's threaded lookahead.
        options.insert(options.end(),
                       {"-x264-params",
                        "rc-lookahead=" + std::to_string(video.lookahead) + ":sync-lookahead=0"});
    }
    if (!video.allowFrameReordering) options.insert(options.end(), {"-bf", "0"});
    if (video.level) options.insert(options.end(), {"-level", std::to_string(*video.level)});
    if (video.dataRateLimit) {
        const DataRateLimit& limit = *video.dataRateLimit;
        // The limit is bytes per window, while ffmpeg wants bits per second and a buffer in bits:
        // 500,000 bytes over 2 s become a maxrate of 2,000,000 and a bufsize of 4,000,000.
        options.insert(
            options.end(),
            {"-maxrate", std::to_string(std::llround(double(limit.bytes) * 8.0 / limit.seconds)),
             "-bufsize", std::to_string(limit.bytes * 8)});
    }
    options.insert(options.end(),
                   {"-c:a", "aac", "-b:a", std::to_string(audioBitRate), "-ac", "2"});
    return options;
}

}  // namespace quelvo::bench
