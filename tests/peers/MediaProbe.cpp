/*
 * Runs ffprobe as a child process and turns what it prints into plain structures. ofFile() passes
 * the JSON output to fromJson(), which fills the container's fields and adds one ProbedStream per
 * entry of the stream array; videoPacketTimes() asks for CSV instead and parses it line by line.
 * The JSON helpers share one rule: an absent key gives an empty or zero default, while a key with
 * a value of the wrong kind throws.
 */
#include "peers/MediaProbe.hpp"

#include "peers/ChildProcess.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace quelvo::peers {
namespace {

using Json = nlohmann::json;

[[noreturn]] void unreadable(std::string_view key) {
    throw std::runtime_error("ffprobe gave an unreadable " + std::string(key));
}

// The whole text has to be a number: "48000" gives 48000, while "48000x" and an empty text throw.
// from_chars ignores the locale, so a decimal point is read the same on every machine.
double parseNumber(std::string_view text, std::string_view key) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) unreadable(key);
    return value;
}

// ffprobe writes some numbers as JSON numbers and others as text, rates as "30/1".
std::optional<double> number(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (found->is_number()) return found->get<double>();
    if (!found->is_string()) unreadable(key);
    const std::string text = found->get<std::string>();
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return parseNumber(text, key);
    // "30000/1001" gives about 29.97. A rate of "0/0", which ffprobe writes for streams without
    // one, gives 0 instead of NaN.
    const double denominator = parseNumber(std::string_view(text).substr(slash + 1), key);
    const double numerator = parseNumber(std::string_view(text).substr(0, slash), key);
    return denominator == 0 ? 0 : numerator / denominator;
}

// The cast drops any fraction, so integer fields are cut toward zero, not rounded.
template <class T>
T numberOr0(const Json& object, const char* key) {
    return static_cast<T>(number(object, key).value_or(0));
}

std::string text(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return {};
    if (!found->is_string()) unreadable(key);
    return found->get<std::string>();
}

ProbedStream streamFrom(const Json& stream) {
    ProbedStream probed;
    probed.codecName = text(stream, "codec_name");
    probed.codecType = text(stream, "codec_type");
    probed.profile = text(stream, "profile");
    probed.width = numberOr0<int>(stream, "width");
    probed.height = numberOr0<int>(stream, "height");
    probed.frameRate = numberOr0<double>(stream, "r_frame_rate");
    probed.averageFrameRate = numberOr0<double>(stream, "avg_frame_rate");
    probed.hasBFrames = numberOr0<int>(stream, "has_b_frames");
    probed.sampleRate = numberOr0<int>(stream, "sample_rate");
    probed.channels = numberOr0<int>(stream, "channels");
    probed.readFrames = numberOr0<long>(stream, "nb_read_frames");
    probed.timeBase = text(stream, "time_base");
    // Kept optional, unlike the start time below, so that a caller can tell a missing duration
    // from one of 0.
    probed.duration = number(stream, "duration");
    probed.startTime = numberOr0<double>(stream, "start_time");
    return probed;
}

}  // namespace

MediaProbe MediaProbe::ofFile(const std::string& path, std::chrono::milliseconds timeout) {
    // -count_frames makes ffprobe decode the file and report nb_read_frames, which streamFrom()
    // reads. The "file:" prefix keeps a path with a colon in it from being taken for a URL
    // protocol.
    const ChildOutcome outcome =
        ChildProcess::run({"ffprobe", "-v", "error", "-print_format", "json", "-show_streams",
                           "-show_format", "-count_frames", "file:" + path},
                          timeout);
    if (!outcome.exit.succeeded()) {
        throw std::runtime_error("ffprobe cannot read " + path + ": " + outcome.standardError);
    }
    return fromJson(outcome.standardOutput);
}

// With p=0 the CSV lines carry no section name, so a packet prints as "1024,512" and becomes the
// pair {1024, 512}. stol throws on a field that does not start with a number, such as "N/A".
std::vector<std::pair<long, long>> MediaProbe::videoPacketTimes(const std::string& path) {
    const ChildOutcome outcome =
        ChildProcess::run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "packet=pts,duration", "-of", "csv=p=0", "file:" + path},
                          defaultTimeout);
    if (!outcome.exit.succeeded()) {
        throw std::runtime_error("ffprobe cannot read " + path + ": " + outcome.standardError);
    }
    std::vector<std::pair<long, long>> times;
    std::istringstream lines(outcome.standardOutput);
    std::string line;
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        times.emplace_back(std::stol(line.substr(0, comma)), std::stol(line.substr(comma + 1)));
    }
    return times;
}

MediaProbe MediaProbe::fromJson(std::string_view json) {
    // The last argument turns off parse exceptions: broken text gives a discarded value, which is
    // no object either, so the next check covers both cases.
    const Json document = Json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object()) throw std::runtime_error("ffprobe gave no JSON object");
    MediaProbe probe;
    // A missing "format" or "streams" falls back to an empty one, so the document {} gives a probe
    // with no name, duration 0 and no streams. A null or otherwise mistyped value throws.
    const Json format = document.value("format", Json::object());
    if (!format.is_object()) unreadable("format");
    probe.formatName = text(format, "format_name");
    probe.duration = numberOr0<double>(format, "duration");
    const Json streams = document.value("streams", Json::array());
    if (!streams.is_array()) unreadable("streams");
    for (const Json& stream : streams) {
        if (!stream.is_object()) unreadable("stream");
        probe.streams.push_back(streamFrom(stream));
    }
    return probe;
}

// The reference points into `streams`: it holds only while this probe lives and the vector is not
// changed, so keep the probe in a variable before calling this.
const ProbedStream& MediaProbe::firstStream(std::string_view codecType) const {
    for (const ProbedStream& stream : streams) {
        if (stream.codecType == codecType) return stream;
    }
    throw std::runtime_error("no " + std::string(codecType) + " stream in the probed file");
}

}  // namespace quelvo::peers
