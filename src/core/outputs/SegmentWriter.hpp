#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/AudioSampleBuffer.hpp"
#include "media/I420Frame.hpp"
#include "outputs/EncoderTurn.hpp"
#include "outputs/encoding/AacEncoder.hpp"
#include "outputs/encoding/H264Encoder.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

struct SegmentWriterSettings {
    H264EncoderSettings video;
    AacEncoderSettings audio;
    // Pictures waiting for the encoder: few, so that a slow encoder costs dropped frames, not
    // memory or latency.
    std::size_t videoQueueLimit = 8;
    // Pictures that may wait while the worker opens the encoders (slow on a busy machine): they
    // are encoded once it has, beyond `videoQueueLimit`, so that a segment's start costs none.
    std::size_t openingVideoQueueLimit = 45;
    // Runs on the worker just before it opens the encoders.
    std::function<void()> opening;
    // Ticks of audio waiting: generous, since audio that cannot be taken ends the recording.
    std::size_t audioQueueLimit = 150;
    // Fragments (a third of a second each) the disk may fall behind before the encoder waits for
    // it: a disk slower than the program for up to 4 seconds costs no picture.
    std::size_t unwrittenFragmentLimit = 12;
    // Shared by every writer made from these settings (the segments of a recorder, one after
    // the other), so that two segments' encoders do not hold their memory at once.
    std::shared_ptr<EncoderTurn> encoderTurn = std::make_shared<EncoderTurn>();
};

// Writes one segment file on a worker thread of its own: pictures and audio are queued by the
// caller, encoded and muxed in arrival order by the worker. Each queue is "ready for more" while
// it is below its limit. When the file cannot be written the writer fails with the reason and
// takes nothing more.
class SegmentWriter {
  public:
    enum class Status { writing, completed, failed };
    // Called once on the worker thread: the file is whole, or the error that failed it.
    using Completion = std::function<void(Outcome<void> ended)>;

    // Starts the worker, which takes the encoders' turn and opens them; the file is made with its
    // header, which goes out with the first picture and sound they give, and `onFileMade` then
    // runs on a thread of the writer's. A file that cannot be made fails the writer.
    SegmentWriter(std::filesystem::path file, SegmentWriterSettings settings,
                  std::function<void()> onFileMade);
    // A writer never finished stops where it is (its file keeps its whole fragments). A worker
    // that is still busy is left to end on its own.
    ~SegmentWriter();
    SegmentWriter(const SegmentWriter&) = delete;
    SegmentWriter& operator=(const SegmentWriter&) = delete;

    bool readyForMoreVideo() const;
    bool readyForMoreAudio() const;
    // `pts` in frames from the start of the file; false when the writer no longer takes media.
    bool appendVideo(I420FrameRef picture, std::int64_t pts);
    // Stamped with its presentation time from the start of the file.
    bool appendAudio(AudioSampleBuffer audio);

    Status status() const;
    // What failed the writer; none while it writes or once it completed.
    std::exception_ptr error() const;

    // No more media: the worker writes what is queued and what the encoders still hold, closes
    // them and gives back their turn, writes the end of the file, then reports.
    void finish(Completion completion);

    const std::filesystem::path& file() const;

  private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace quelvo
