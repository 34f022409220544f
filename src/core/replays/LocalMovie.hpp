#pragma once

#include <filesystem>

#include "media/LibavPointers.hpp"

namespace quelvo {

// A movie opened only as a local file and only by the QuickTime family's demuxer: a playlist, a
// concatenation or any other container that could reach other files or addresses is never
// opened, whatever the file is named.
struct LocalMovie {
    // The movie with its streams read; none when no allowed demuxer reads the file.
    static InputPtr open(const std::filesystem::path& file);
    // The same, also reading the sound files a clip may be dropped as (WAV, MP3).
    static InputPtr openMedia(const std::filesystem::path& file);
    // Its first video track (a cover picture is none), or none.
    static AVStream* firstVideoTrack(AVFormatContext& movie);
    // Its first sound track, or none.
    static AVStream* firstSoundTrack(AVFormatContext& movie);
};

}  // namespace quelvo
