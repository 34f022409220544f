/*
 * Runs ffmpeg as a child process: the caller's arguments go behind fixed options that keep it
 * quiet, and a failed run becomes an exception carrying its standard error.
 */
#include "peers/FfmpegCommand.hpp"

#include <chrono>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

std::vector<std::string> recorderVideoArguments() {
    return {"-c:v", "libx264", "-preset", "veryfast", "-b:v",     "4M",
            "-g",   "60",      "-bf",     "0",        "-pix_fmt", "yuv420p"};
}

void runFfmpeg(const std::vector<std::string>& arguments) {
    // -y replaces an output file that already exists, where ffmpeg would otherwise ask or refuse.
    std::vector<std::string> command{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ChildOutcome outcome = ChildProcess::run(command, std::chrono::seconds(120));
    if (!outcome.exit.succeeded())
        throw ChildProcessError("ffmpeg failed: " + outcome.standardError);
}

std::filesystem::path ffmpegFile(const std::filesystem::path& folder, const std::string& name,
                                 std::vector<std::string> arguments) {
    const std::filesystem::path file = folder / name;
    // The output goes last, behind the options that apply to it; "file:" stops a colon in the path
    // being read as a protocol.
    arguments.push_back("file:" + file.string());
    runFfmpeg(arguments);
    return file;
}

}  // namespace quelvo::peers
