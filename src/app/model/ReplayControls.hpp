#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <sigc++/sigc++.h>

#include "engine/EngineControl.hpp"
#include "model/BroadcastState.hpp"
#include "model/FileChooser.hpp"
#include "model/ItemRevealer.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "model/Published.hpp"
#include "platform/Executor.hpp"
#include "platform/Task.hpp"
#include "platform/WorkerPool.hpp"
#include "replays/ReplayOptions.hpp"
#include "replays/ReplayThumbnail.hpp"

namespace quelvo {

// The instant replay as the operator handles it: capturing one, importing a still or a short
// video as one, its thumbnail and its file. The engine does the media work.
class ReplayControls {
  public:
    static constexpr const char* chooserMessage =
        "Choose a JPG/PNG still or video up to 30 seconds. Stills hold until Return to Live; "
        "commentary stays live.";
    static constexpr const char* notLocalFile = "Drop a local video, JPG or PNG file.";
    // A drop that gave no local file.
    static constexpr const char* dropRefusal =
        "Drop one JPG/PNG image or local video up to 30 seconds.";

    // The thumbnail of a replay file; `still` for a picture file, else a movie's first frame.
    using ThumbnailLoader =
        std::function<Task<ReplayThumbnail>(std::filesystem::path file, bool still)>;

    struct Dependencies {
        Executor& main;
        WorkerPool& workers;
        EngineControl& engine;
        BroadcastState& broadcast;
        OperatorNotices::Slot notice;
        const ProgramControl& program;
        // Either may be unset: then no panel opens, or no file is revealed.
        std::shared_ptr<FileChooser> fileChooser;
        std::shared_ptr<ItemRevealer> revealer;
        ThumbnailLoader loadThumbnail;
        std::filesystem::path recordingRoot;
    };

    // The thumbnail follows the replay file in the engine's status.
    explicit ReplayControls(Dependencies dependencies);
    ~ReplayControls();
    ReplayControls(const ReplayControls&) = delete;
    ReplayControls& operator=(const ReplayControls&) = delete;

    // Length and speed of the next captured replay.
    const Published<ReplayOptions>& replayOptions() const { return replayOptions_; }
    void setReplayOptions(ReplayOptions options) { replayOptions_.assign(options); }
    const Published<bool>& replayImportRequested() const { return replayImportRequested_; }
    const Published<std::shared_ptr<const ReplayThumbnail>>& replayThumbnail() const {
        return replayThumbnail_;
    }

    void captureReplay();
    void importReplay(const std::filesystem::path& file);
    // A dropped item, with the local file it names if it names one; whether that is a file to
    // import is looked at here, and a refusal says what a drop takes.
    void importDropped(const std::optional<std::filesystem::path>& file);
    void chooseReplayFile();
    void revealReplay();

  private:
    // Imports `file` once a worker finds it a local regular file, else posts `refusal`.
    void importIfRegular(const std::filesystem::path& file, const char* refusal);
    void followReplayFile();
    void loadReplayThumbnail(const std::optional<std::filesystem::path>& file);
    Task<void> showThumbnail(std::stop_token stop, std::filesystem::path file, bool still);
    void importChecked(std::filesystem::path file);

    Published<ReplayOptions, ReplayControls> replayOptions_;
    Published<std::shared_ptr<const ReplayThumbnail>, ReplayControls> replayThumbnail_;
    Published<bool, ReplayControls> replayImportRequested_;
    Dependencies deps_;
    std::optional<std::filesystem::path> replayFile_;
    std::stop_source replayThumbnailTask_;
    sigc::connection status_;
    // Held weakly by the engine's, the panel's and the workers' answers.
    std::shared_ptr<ReplayControls> self_;
};

// Reads a thumbnail on the pool: the loader the application gives its model.
Task<ReplayThumbnail> readReplayThumbnail(WorkerPool& workers, std::filesystem::path file,
                                          bool still);

}  // namespace quelvo
