#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quelvo::peers {

// The recorder's H.264 settings as ffmpeg arguments: libx264 "veryfast" at 4 Mb/s, a key
// frame every 60 pictures, no B-frames, 4:2:0.
std::vector<std::string> recorderVideoArguments();

// Runs the ffmpeg command line quietly with `arguments` (never through a shell); throws
// ChildProcessError with ffmpeg's own message when it fails.
void runFfmpeg(const std::vector<std::string>& arguments);

// Makes the file `name` in `folder` with ffmpeg's `arguments` (its inputs and options) and
// returns its path.
std::filesystem::path ffmpegFile(const std::filesystem::path& folder, const std::string& name,
                                 std::vector<std::string> arguments);

}  // namespace quelvo::peers
