/*
 * Turns a dropped file into a still, a video or a sound file in the clip folder. After path and
 * size checks, pictures are picked out by file name; the rest is opened as media, held to the
 * length limit and sent on by its tracks, with a video track taking precedence over sound. prepare
 * runs all this as one queued task and hands thrown errors to its completion.
 */
#include "replays/BroadcastClipImporter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "outputs/encoding/AacEncoder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/Outcome.hpp"
#include "platform/SerialQueue.hpp"
#include "replays/LocalMovie.hpp"
#include "replays/MovieMuxer.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/SoundTrackDecoder.hpp"
#include "replays/StillImage.hpp"

namespace quelvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* notLocal = "Drop a local image, video or audio file.";
constexpr const char* tooLarge = "Choose a file smaller than 150 MB.";
constexpr const char* tooLong = "Video and audio clips must be 30 seconds or shorter.";
constexpr const char* videoTooLong = "Video clips must be 30 seconds or shorter.";
constexpr const char* nothingToPlay = "This file has no supported picture or sound.";
constexpr const char* soundUnprepared = "This audio clip cannot be prepared.";
constexpr const char* soundExportFailed = "Audio import failed. The current clip is unchanged.";

// An unset timestamp becomes NaN, which playable refuses. A value of 180000 in a base of 1/90000
// gives 2 seconds.
double secondsOf(std::int64_t value, AVRational base) {
    if (value == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
    return double(value) * av_q2d(base);
}

bool playable(double seconds) {
    return std::isfinite(seconds) && seconds > 0 &&
           seconds <= BroadcastClipImporter::maximumSeconds;
}

void checkSize(const fs::path& source) {
    const fs::file_status status = fs::status(source);
    if (!fs::is_regular_file(status)) throw QuelvoError(tooLarge);
    const std::uintmax_t size = fs::file_size(source);
    // The upper limit is inclusive: 157286400 bytes, which is 150 times 1024 times 1024, still
    // pass. An empty file is refused.
    if (size < 1 || size > BroadcastClipImporter::maximumBytes) throw QuelvoError(tooLarge);
}

// The whole track from its own start, each decoded buffer at its time, as AAC in an M4A file.
std::vector<std::uint8_t> soundFile(AVFormatContext& input, const AVStream& track, double seconds) {
    constexpr int rate = SoundTrackDecoder::rate;
    SoundTrackDecoder decoder(track, soundExportFailed);
    // The track's own start in frames, taken off each buffer's position below: with a start of 0.5
    // seconds, a buffer at 0.5 seconds lands at frame 0. An unset start counts as 0, since
    // rounding NaN would give no usable number.
    const std::int64_t start = std::llround(
        (track.start_time == AV_NOPTS_VALUE ? 0 : secondsOf(track.start_time, track.time_base)) *
        rate);
    // Two floats for each frame, silent at first, so a gap between buffers stays silent instead of
    // pulling later sound forward.
    std::vector<float> sound(std::size_t(std::llround(seconds * rate)) * 2, 0.0f);
    decoder.decodeAll(
        input,
        [&](std::int64_t frame, std::span<const float> samples) {
            SoundTrackDecoder::placeInto(sound, frame - start, samples);
        },
        soundExportFailed);

    AacEncoder encoder;
    // The track description comes from the encoder, so the encoder has to exist first.
    MovieMuxer muxer(MovAudioTrack{rate, 2, encoder.frameSize(), encoder.initialPadding(),
                                   encoder.audioSpecificConfig()});
    // A braced list is evaluated left to right, so encode runs before flush and the packets held
    // back until then are written last.
    for (const auto& packets : {encoder.encode(sound, 0), encoder.flush()}) {
        for (const EncodedAudioPacket& aac : packets) {
            muxer.writeSound(aac.data, aac.pts, aac.duration);
        }
    }
    return muxer.finish();
}

BroadcastClip prepareSound(AVFormatContext& input, const AVStream& track, const fs::path& folder,
                           const std::string& title) {
    const double seconds = secondsOf(track.duration, track.time_base);
    if (!playable(seconds)) throw QuelvoError(soundUnprepared);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = soundFile(input, track, seconds);
    } catch (const CodedError<MovieMuxError>&) {
        throw QuelvoError(soundExportFailed);
    }
    // Reached only once the sound is encoded, so a failure above creates no folder. The random
    // name keeps two imports with the same title apart.
    fs::create_directories(folder);
    const fs::path output = folder / ("Audio-" + Uuid::random().upperText() + ".m4a");
    // The file appears whole or not at all: nothing is left to delete after a failed write.
    AtomicFile::write(output,
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return {output, title, BroadcastClip::Kind::audio, seconds};
}

}  // namespace

BroadcastClipImporter::BroadcastClipImporter()
    : BroadcastClipImporter(std::make_shared<SerialQueue>(queueLabel)) {}

BroadcastClipImporter::BroadcastClipImporter(std::shared_ptr<Executor> queue)
    : queue_(std::move(queue)) {}

void BroadcastClipImporter::prepare(const fs::path& source, const fs::path& folder,
                                    Completion completion) {
    // The task takes its own copies of the paths, because it may run after this call has returned.
    queue_->post([source, folder, completion = std::move(completion)] {
        auto outcome = Outcome<BroadcastClip>::of([&] { return convert(source, folder); });
        if (outcome.ok()) {
            completion(nullptr, outcome.value());
        } else {
            completion(outcome.error(), {});
        }
    });
}

BroadcastClip BroadcastClipImporter::convert(const fs::path& source, const fs::path& folder) {
    if (source.empty() || source.is_relative()) throw QuelvoError(notLocal);
    checkSize(source);
    const std::string title = source.stem().string();
    if (StillImage::isPictureName(source)) {
        return {StillImage::prepare(source, folder), title, BroadcastClip::Kind::image, 0};
    }
    const InputPtr input = LocalMovie::openMedia(source);
    // The container counts its duration in units of 1/AV_TIME_BASE, which is a microsecond, so
    // 12000000 is 12 seconds. An unknown duration becomes NaN and is refused too.
    if (!input || !playable(secondsOf(input->duration, AVRational{1, AV_TIME_BASE}))) {
        throw QuelvoError(tooLong);
    }
    if (LocalMovie::firstVideoTrack(*input) != nullptr) {
        const ReplayImport::Prepared video = ReplayImporter::convert(source, folder, true);
        if (video.duration > maximumSeconds) throw QuelvoError(videoTooLong);
        return {video.file, title, BroadcastClip::Kind::video, video.duration};
    }
    const AVStream* sound = LocalMovie::firstSoundTrack(*input);
    if (sound == nullptr) throw QuelvoError(nothingToPlay);
    return prepareSound(*input, *sound, folder, title);
}

}  // namespace quelvo
