#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/QuelvoError.hpp"
#include "platform/Clock.hpp"

namespace quelvo {

// How often the manifest writer tries an unwritten version again, and looks at its folder.
struct ManifestWriterTiming {
    Nanoseconds firstRetry = std::chrono::seconds(1);
    Nanoseconds longestRetry = std::chrono::seconds(8);
    Nanoseconds folderCheck = std::chrono::milliseconds(250);
};

// Keeps a recording's session folder and writes its "manifest.json" there, on a thread of its
// own (`threadLabel`), in the order the versions are handed over, so that the caller never waits
// for the disk. Every version is whole, so one still waiting when a newer one comes is left out.
// A version that cannot be written, whatever the reason, is tried again after waits that double
// from `Timing::firstRetry` up to `Timing::longestRetry`, until it is written or a newer one
// replaces it, even after the writer has gone: a recording ended by a full disk or by a folder
// that turned read-only is mended once the folder takes writes again.
//
// Until `stopWatching`, the writer also looks at the folder every `Timing::folderCheck` and
// before every write. A folder removed or moved away is made again, empty, in its place; one
// replaced by a file or a link is never written through, and one that can no longer be written
// (read-only, its permissions gone) is named as such. `onChange` hears of each, on the writer's
// thread.
class ManifestWriter {
  public:
    static constexpr const char* threadLabel = "quelvo.manifest";

    // Told once, on the writer's thread, how the first attempt at the version (or at the newer
    // one that replaced it) went.
    using Written = std::function<void(std::optional<QuelvoError> failure)>;

    struct FolderChange {
        enum class Kind {
            // An empty folder stands in the place of the one that went, for what comes next.
            remade,
            // Nothing more can be written there; the writer no longer watches.
            unusable,
        };
        Kind kind = Kind::unusable;
        // The operator's words for what happened, naming the folder.
        QuelvoError reason;
    };
    using FolderChanged = std::function<void(const FolderChange& change)>;

    using Timing = ManifestWriterTiming;

    // Makes the folder (and the folders above it) and writes `first` there before it returns;
    // throws QuelvoError with the system's reason.
    ManifestWriter(std::filesystem::path folder, std::string_view first, FolderChanged onChange,
                   Timing timing = {});
    // Stops watching; what is handed over is still written, and the thread ends on its own.
    ~ManifestWriter();
    ManifestWriter(const ManifestWriter&) = delete;
    ManifestWriter& operator=(const ManifestWriter&) = delete;

    void write(std::string bytes, Written written);
    // From now on the folder is only written, never made again; only a look already under way
    // may still tell `onChange`.
    void stopWatching();

    // Writes `bytes` to `file` at once; throws QuelvoError naming its folder, with the system's
    // reason.
    static void writeNow(const std::filesystem::path& file, std::string_view bytes);

  private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace quelvo
