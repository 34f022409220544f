#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/QuelvoError.hpp"
#include "outputs/ManifestWriter.hpp"
#include "outputs/RecordingManifest.hpp"
#include "outputs/SegmentWriter.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Outcome.hpp"

namespace quelvo {

struct SegmentRecorderSettings {
    // Recording: H.264 at 4 Mb/s, a key frame every 60 frames, no B-frames; AAC 160 kb/s.
    SegmentWriterSettings writer;
    // How long a segment may take to finalize before it is given up with an error.
    Nanoseconds finalizationDeadline = std::chrono::seconds(30);
    // How often an unwritten manifest is tried again, and the folder looked at.
    ManifestWriter::Timing manifest;
};

// The folder of a stopped recording, or the QuelvoError that ended it.
using RecordingResult = Outcome<std::filesystem::path>;

// Writes the program of one recording into a session folder as numbered segment files of equal
// length ("program-0001.mov", …), each starting at time zero, and keeps "manifest.json" current.
// Every call happens on `queue` (the media queue), which is also where every callback runs; the
// encoding and file writing happen on each segment's own worker, and the manifest is written on
// a thread of its own, listing a segment only once its file holds a header. Never blocks the
// frame loop: a picture the encoder is not ready for is dropped and counted, and audio it cannot
// take ends the recording rather than let sound drift from picture. The first error that ends
// the recording is the one it reports. A session folder removed while recording is made again
// within a second, and the recording goes on there from the next tick: the manifest in it lists
// every segment, those that went with the old folder marked so.
class SegmentRecorder {
  public:
    // Creates the folder and writes the first manifest; throws the file system's error.
    SegmentRecorder(std::filesystem::path directory, Executor& queue, std::int64_t segmentSeconds,
                    std::optional<RecordingManifest::GameIdentity> game, const WallClock& clock,
                    SegmentRecorderSettings settings = {});
    ~SegmentRecorder();
    SegmentRecorder(const SegmentRecorder&) = delete;
    SegmentRecorder& operator=(const SegmentRecorder&) = delete;

    // One rendered tick, in increasing tick order: its picture (converted once for every
    // encoder) and its 1600 interleaved stereo sample frames. Throws QuelvoError.
    void append(const I420FrameRef& video, std::span<const float> audio, std::int64_t tick);

    // Finishes the open segment and, once every segment has finalized (or given up at its
    // deadline), writes the final manifest and answers once on `queue`.
    void stop(std::optional<QuelvoError> error, std::function<void(RecordingResult)> completion);

    const std::filesystem::path& directory() const { return directory_; }
    const RecordingManifest& manifest() const { return manifest_; }
    // Whether a picture appended now would be taken rather than dropped.
    bool readyForMoreVideo() const;

    // Told of every error that becomes terminal outside `append` and `stop`, and of the loss
    // of the folder's files that the recording goes on after.
    std::function<void(const QuelvoError&)> onError;

  private:
    struct Liaison;
    struct Finalization;

    void begin(std::int64_t tick);
    void finishSegment();
    void finalized(std::size_t index, const std::shared_ptr<Finalization>& finalization,
                   std::optional<QuelvoError> error);
    void fileMade(std::size_t index);
    void folderChanged(const ManifestWriter::FolderChange& change);
    // Hands the manifest over to be written; a failure is terminal, or goes to `written`.
    void persist(std::function<void(std::optional<QuelvoError>)> written = nullptr);
    std::string listedManifest() const;
    void makeTerminal(const QuelvoError& error);
    void whenFinished(std::function<void()> work);

    const std::filesystem::path directory_;
    Executor& queue_;
    const SegmentRecorderSettings settings_;
    RecordingManifest manifest_;
    const std::int64_t segmentTicks_;
    std::shared_ptr<SegmentWriter> writer_;
    // Whether the open segment's file holds its header, so that the manifest may list it.
    bool openFileMade_ = false;
    std::int64_t startTick_ = 0;
    std::optional<std::int64_t> firstTick_;
    std::int64_t lastTick_ = 0;
    std::size_t finishing_ = 0;
    std::vector<std::function<void()>> finishedWaiters_;
    int pendingSegments_ = 0;
    std::optional<QuelvoError> terminalError_;
    bool stopped_ = false;
    // Owns nothing: it expires with the recorder, so that work queued for it is dropped then.
    std::shared_ptr<SegmentRecorder> alive_;
    std::shared_ptr<Liaison> liaison_;
    ManifestWriter manifestWriter_;
};

}  // namespace quelvo
