#pragma once

#include <filesystem>
#include <optional>

#include "base/Url.hpp"
#include "games/StreamingEndpoints.hpp"
#include "model/OperatorNotices.hpp"

namespace quelvo {

class BroadcastState;
class ItemRevealer;
class RecordingStorageState;
class UrlOpener;
struct StoredBroadcast;

// What the model hands to the desktop: pages to the default browser, folders and files to the
// file manager.
class DesktopOpening {
  public:
    struct Dependencies {
        const BroadcastState& broadcast;
        const RecordingStorageState& storage;
        // Where a folder that cannot be made says why.
        OperatorNotices::Slot notice;
        UrlOpener& urlOpener;
        // None where the desktop cannot select a file.
        ItemRevealer* revealer;
        const StreamingEndpoints endpoints;
    };

    explicit DesktopOpening(Dependencies dependencies);

    // The loaded broadcast's watch page.
    void openWatch();
    // The studio's page of the loaded video, else, for a broadcast set up here, the studio.
    void openYouTubeStudio();
    // Creates the recordings folder when missing and opens it in the file manager.
    void openRecordingFolder();
    // Shows the saved broadcast's folder selected in the file manager.
    void showStoredBroadcastFiles(const StoredBroadcast& broadcast);
    // Shows the file or folder selected in the file manager; nothing without a revealer.
    void revealInFileManager(const std::filesystem::path& item);
    // Opens one of the maker's pages in the default browser; nothing without the address.
    bool openLink(const std::optional<Url>& page);

  private:
    // The studio's page of the video, when the broadcast's watch address names one.
    std::optional<Url> studioPage() const;

    Dependencies deps_;
};

}  // namespace quelvo
