/*
 * Turns the broadcast's watch address and the recordings root into requests to the desktop. Studio
 * pages are built from the video id found in the watch address, and the result goes to the URL
 * opener. Revealing a file takes a separate path through an optional revealer.
 */
#include "model/DesktopOpening.hpp"

#include <system_error>
#include <utility>

#include "games/GameService.hpp"
#include "model/BroadcastState.hpp"
#include "model/ItemRevealer.hpp"
#include "model/RecordingStorageState.hpp"
#include "model/UrlOpener.hpp"
#include "outputs/RecordingStorage.hpp"

namespace quelvo {

DesktopOpening::DesktopOpening(Dependencies dependencies) : deps_(std::move(dependencies)) {}

void DesktopOpening::openWatch() {
    if (const auto url = deps_.broadcast.watchURL()) deps_.urlOpener.open(*url);
}

std::optional<Url> DesktopOpening::studioPage() const {
    const std::optional<Url> watch = deps_.broadcast.watchURL();
    if (!watch) return std::nullopt;
    // An address without a recognisable video id yields no page, which sends openYouTubeStudio to
    // its fallback.
    const std::optional<std::string> id = GameService::youtubeVideoID(*watch, deps_.endpoints);
    // The identifier is 11 characters of [A-Za-z0-9_-], nothing else reaches the address.
    if (!id) return std::nullopt;
    return Url::parse(deps_.endpoints.youtubeStudioURL + "/video/" + *id + "/livestreaming");
}

void DesktopOpening::openYouTubeStudio() {
    if (const std::optional<Url> page = studioPage()) {
        deps_.urlOpener.open(*page);
        return;
    }
    // Without a video page, the studio's front page opens only while an ad hoc session is set;
    // otherwise the call does nothing.
    if (!deps_.broadcast.adHocSession().get()) return;
    if (const auto console = Url::parse(deps_.endpoints.youtubeStudioURL)) {
        deps_.urlOpener.open(*console);
    }
}

void DesktopOpening::openRecordingFolder() {
    const std::filesystem::path& root = deps_.storage.recordingRoot();
    std::error_code error;
    // An existing folder is no error here. A real failure is posted as a notice and returns before
    // the file manager is asked to open a missing folder.
    std::filesystem::create_directories(root, error);
    if (error) {
        deps_.notice.post(error.message());
        return;
    }
    deps_.urlOpener.openFolder(root);
}

void DesktopOpening::showStoredBroadcastFiles(const StoredBroadcast& broadcast) {
    revealInFileManager(broadcast.folder);
}

void DesktopOpening::revealInFileManager(const std::filesystem::path& item) {
    if (deps_.revealer) deps_.revealer->reveal(item);
}

bool DesktopOpening::openLink(const std::optional<Url>& page) {
    if (!page) return false;
    deps_.urlOpener.open(*page);
    return true;
}

}  // namespace quelvo
