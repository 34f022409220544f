/*
 * Makes a short H.264 clip and a short AAC clip with ffmpeg, once per process, and plays them back
 * through encoder doubles that ignore what the pictures and samples contain. The sessions note
 * what they are asked in an EncoderRecord and return the next clip frames, going round to the
 * start when a clip ends. They hold a reference to the record, so it must outlive them. Encoding
 * threads write it while tests read it through accessors that take its lock.
 */
#include "FixtureEncoders.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "outputs/rtmp/FlvTags.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes readAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void runFfmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y"});
    const peers::ChildOutcome outcome = peers::ChildProcess::run(arguments, 60s);
    if (!outcome.exit.succeeded())
        throw std::runtime_error("ffmpeg failed: " + outcome.standardError);
}

// Access units begin at each delimiter.
std::vector<Bytes> accessUnitsOf(const Bytes& stream) {
    std::vector<Bytes> units;
    for (auto nal : annexBUnits(stream)) {
        // The low five bits of a unit's first byte are its type, and 9 is the access unit
        // delimiter. The empty check covers a stream that starts with something else.
        if ((nal[0] & 0x1F) == 9 || units.empty()) units.emplace_back();
        units.back().insert(units.back().end(), {0, 0, 0, 1});
        units.back().insert(units.back().end(), nal.begin(), nal.end());
    }
    return units;
}

bool isKeyFrame(const Bytes& accessUnit) {
    // Type 5 is an IDR slice. Parameter sets and the like can come before it, so the search goes
    // on past units of other types.
    for (auto nal : annexBUnits(accessUnit)) {
        if ((nal[0] & 0x1F) == 5) return true;
    }
    return false;
}

FixtureMedia make() {
    const peers::TemporaryFolder folder;
    const auto video = folder.path() / "fixture.h264";
    const auto audio = folder.path() / "fixture.aac";
    // The aud=1 option writes the delimiters accessUnitsOf cuts at; without them the clip would be
    // one access unit and fail the check at the end.
    runFfmpeg({"-f",           "lavfi",    "-i",     "testsrc2=size=1280x720:rate=30",
               "-t",           "3",        "-c:v",   "libx264",
               "-profile:v",   "baseline", "-level", "3.1",
               "-pix_fmt",     "yuv420p",  "-g",     "60",
               "-bf",          "0",        "-b:v",   "1500k",
               "-x264-params", "aud=1",    "-f",     "h264",
               video.string()});
    runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-ac", "2", "-t", "3",
               "-c:a", "aac", "-b:a", "128k", "-f", "adts", audio.string()});
    FixtureMedia media;
    media.accessUnits = accessUnitsOf(readAll(video));
    const Bytes adts = readAll(audio);
    for (std::size_t at = 0; at + 7 <= adts.size();) {
        const std::size_t header = (adts[at + 1] & 1) ? 7 : 9;
        // The 13-bit frame length is spread over three bytes as 2, 8 and 3 bits and counts the
        // header too. With parts 0, 46 and 3 it is 46 * 8 + 3 = 371, so 364 bytes of sound follow
        // a 7-byte header.
        const std::size_t length = (std::size_t(adts[at + 3] & 3) << 11) |
                                   (std::size_t(adts[at + 4]) << 3) | (adts[at + 5] >> 5);
        // A length of 0 would keep the walk in place for ever, and a frame cut short would be read
        // past the end of the data.
        if (length <= header || at + length > adts.size()) break;
        if (media.audioSpecificConfig.empty()) {
            const int objectType = (adts[at + 2] >> 6) + 1;
            const int frequency = (adts[at + 2] >> 2) & 0xF;
            const int channels = ((adts[at + 2] & 1) << 2) | (adts[at + 3] >> 6);
            // ADTS holds the object type less one, hence the + 1 above. AAC LC is 2, 48 kHz has
            // index 3 and stereo is 2, which gives 0x1000 | 0x180 | 0x10 = 0x1190, stored as 0x11
            // and 0x90.
            const int config = objectType << 11 | frequency << 7 | channels << 3;
            media.audioSpecificConfig = {std::uint8_t(config >> 8), std::uint8_t(config)};
        }
        media.aacFrames.emplace_back(adts.begin() + std::ptrdiff_t(at + header),
                                     adts.begin() + std::ptrdiff_t(at + length));
        at += length;
    }
    if (media.accessUnits.size() < 60 || media.aacFrames.empty()) {
        throw std::runtime_error("ffmpeg made no usable fixture");
    }
    return media;
}

class FixtureVideoSession final : public VideoEncoderSession {
  public:
    FixtureVideoSession(EncoderRecord& record, std::function<void()> beforeEncode)
        : record_(record), beforeEncode_(std::move(beforeEncode)) {}
    std::int32_t applyBitrate(const BitrateOptions& options) override {
        std::lock_guard guard(record_.lock);
        record_.bitrates.push_back(options.bitRate);
        return 0;
    }
    void setExpectedFrameRate(double) override {}
    std::vector<EncodedVideoFrame> encode(const I420Frame& picture, std::int64_t tick) override {
        // Runs before the lock is taken, so a hook that blocks does not shut the tests out of the
        // record.
        if (beforeEncode_) beforeEncode_();
        {
            std::lock_guard guard(record_.lock);
            record_.presentationTicks.push_back(tick);
            record_.pictures.push_back(&picture);
        }
        const auto& units = FixtureMedia::shared().accessUnits;
        const Bytes& unit = units[next_++ % units.size()];
        return {EncodedVideoFrame{unit, tick, tick, isKeyFrame(unit)}};
    }
    std::vector<EncodedVideoFrame> flush() override { return {}; }

  private:
    EncoderRecord& record_;
    std::function<void()> beforeEncode_;
    std::size_t next_ = 0;
};

// Hands out one fixture frame per 1024 samples taken in; a block that does not follow on from
// the last starts a new run at its own time.
class FixtureAudioSession final : public AudioEncoderSession {
  public:
    explicit FixtureAudioSession(EncoderRecord& record) : record_(record) {}
    Bytes audioSpecificConfig() const override {
        return FixtureMedia::shared().audioSpecificConfig;
    }
    std::vector<EncodedAudioFrame> encode(std::span<const float> samples,
                                          std::int64_t sampleTime) override {
        {
            std::lock_guard guard(record_.lock);
            record_.audioSampleTimes.push_back(sampleTime);
        }
        // Samples of the old run that fall short of a whole frame are dropped here.
        if (sampleTime != bufferedUntil_) {
            frameStart_ = sampleTime;
            bufferedUntil_ = sampleTime;
        }
        // Stereo, so two floats to a sample frame. A block of 1600 at 0 gives one frame and leaves
        // 576; the next block makes that 2176, which is two frames.
        bufferedUntil_ += std::int64_t(samples.size() / 2);
        std::vector<EncodedAudioFrame> frames;
        while (bufferedUntil_ - frameStart_ >= 1024) frames.push_back(nextFrame());
        return frames;
    }
    // The samples short of a whole frame go out as one last frame, as a real encoder's do.
    std::vector<EncodedAudioFrame> flush() override {
        {
            std::lock_guard guard(record_.lock);
            ++record_.audioFlushes;
        }
        // The last frame moves frameStart_ past bufferedUntil_, so a second flush gives nothing.
        if (bufferedUntil_ <= frameStart_) return {};
        return {nextFrame()};
    }

  private:
    EncodedAudioFrame nextFrame() {
        const auto& fixture = FixtureMedia::shared().aacFrames;
        EncodedAudioFrame frame{fixture[next_++ % fixture.size()], frameStart_};
        frameStart_ += 1024;
        return frame;
    }

    EncoderRecord& record_;
    std::int64_t frameStart_ = -1;
    std::int64_t bufferedUntil_ = -1;
    std::size_t next_ = 0;
};

}  // namespace

const FixtureMedia& FixtureMedia::shared() {
    // The first caller runs ffmpeg while callers on other threads wait. If make throws, the next
    // call tries again.
    static const FixtureMedia media = make();
    return media;
}

// Returns a copy made under the lock, so a test can go through it while encoding continues.
std::vector<std::int64_t> EncoderRecord::ticks() const {
    std::lock_guard guard(lock);
    return presentationTicks;
}

std::vector<const I420Frame*> EncoderRecord::encodedPictures() const {
    std::lock_guard guard(lock);
    return pictures;
}

std::vector<std::int64_t> EncoderRecord::liveBitrates() const {
    std::lock_guard guard(lock);
    return bitrates;
}

std::int64_t EncoderRecord::audioFlushCount() const {
    std::lock_guard guard(lock);
    return audioFlushes;
}

std::size_t EncoderRecord::sessionCount() const {
    std::lock_guard guard(lock);
    return sessions.size();
}

std::unique_ptr<VideoEncoderSession> FixtureVideoEncoders::make(
    const VideoSessionRequest& request) {
    // Makes the clips now, before the lock is taken, so that the first encode does not have to
    // wait for ffmpeg.
    FixtureMedia::shared();
    std::lock_guard guard(record.lock);
    record.sessions.push_back(request);
    return std::make_unique<FixtureVideoSession>(record, beforeEncode);
}

std::unique_ptr<AudioEncoderSession> FixtureAudioEncoders::make(
    const AudioEncoderSettings& settings) {
    std::lock_guard guard(record.lock);
    record.audioBitrates.push_back(settings.bitRate);
    return std::make_unique<FixtureAudioSession>(record);
}

}  // namespace quelvo
