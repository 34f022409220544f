#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvo::peers {

// One stream of a probed file, as ffprobe reports it; a field ffprobe leaves out stays 0 or
// empty (audio streams have no size, FLV streams no duration of their own).
struct ProbedStream {
    std::string codecName;  // "h264", "aac"
    std::string codecType;  // "video", "audio"
    std::string profile;    // "High", "LC"
    int width = 0;
    int height = 0;
    double frameRate = 0;         // r_frame_rate
    double averageFrameRate = 0;  // avg_frame_rate
    int hasBFrames = 0;
    int sampleRate = 0;
    int channels = 0;
    long readFrames = 0;   // frames ffprobe decoded, counted
    std::string timeBase;  // "1/21"
    std::optional<double> duration;
    double startTime = 0;  // seconds; an AAC track's priming starts before 0
};

// What ffprobe finds in a media file: its container and streams.
struct MediaProbe {
    // Only a guard against a probe that hangs: counting the frames of a whole segment decodes
    // it, which on a machine busy with sanitizer runs takes far longer than it does alone.
    static constexpr std::chrono::milliseconds defaultTimeout{180000};

    std::string formatName;  // "flv", "mov,mp4,m4a,3gp,3g2,mj2"
    double duration = 0;
    std::vector<ProbedStream> streams;

    // Runs ffprobe on the local file `path`; throws with ffprobe's own message when it cannot read
    // the file.
    static MediaProbe ofFile(const std::string& path,
                             std::chrono::milliseconds timeout = defaultTimeout);
    // Reads the JSON of `ffprobe -print_format json -show_streams -show_format`.
    static MediaProbe fromJson(std::string_view json);

    // Each packet of the first video stream of the local file `path`: its time stamp and
    // duration, in the stream's time units.
    static std::vector<std::pair<long, long>> videoPacketTimes(const std::string& path);

    // The first stream of `codecType`; throws if there is none.
    const ProbedStream& firstStream(std::string_view codecType) const;
};

}  // namespace quelvo::peers
