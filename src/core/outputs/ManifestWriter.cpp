#include "outputs/ManifestWriter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "outputs/RecordingManifest.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"
#include "platform/RetryBackoff.hpp"
#include "platform/ThreadName.hpp"
#include "platform/VolumeSpace.hpp"

namespace quelvo {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string nameOf(const std::filesystem::path& folder) {
    return folder.filename().string();
}

std::string reasonOf(const FileError& failure) {
    return failure.errorNumber() != 0 ? std::string(std::strerror(failure.errorNumber()))
                                      : std::string(failure.what());
}

QuelvoError unwritable(const std::filesystem::path& folder, const std::string& reason) {
    return QuelvoError(
        fmt::format("Recording folder {} could not be written: {}.", nameOf(folder), reason));
}

// What a folder's entry tells of it, read without following a link in its place: the same device
// and inode are the same folder, wherever it stands now.
struct Look {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    FolderEntry::Kind kind = FolderEntry::Kind::other;
    std::uint32_t permissions = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool readOnly = false;

    bool operator==(const Look&) const = default;
};

// None when there is nothing to look at. Throws FileError when it cannot be looked at.
std::optional<Look> lookAt(const std::filesystem::path& folder) {
    const std::optional<FolderEntry> entry = Folder::entryAt(folder);
    if (!entry) return std::nullopt;
    Look look{entry->device,      entry->inode, entry->kind,
              entry->permissions, entry->owner, entry->group};
    try {
        look.readOnly = VolumeSpace::read(folder).readOnly;
    } catch (const FileError&) {
        // A volume that cannot tell is taken as writable; the next write tells otherwise.
    }
    return look;
}

// The same, none also when it cannot be looked at.
std::optional<Look> lookIfAble(const std::filesystem::path& folder) {
    try {
        return lookAt(folder);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

struct ManifestWriter::State {
    std::filesystem::path folder;
    Timing timing;
    FolderChanged onChange;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> pending;
    std::vector<Written> waiting;
    bool closing = false;
    std::atomic<bool> watching{true};

    // The writer's thread's own, once it runs.
    Look seen;

    void report(FolderChange::Kind kind, QuelvoError reason) {
        if (kind == FolderChange::Kind::unusable) watching = false;
        if (onChange) onChange({kind, std::move(reason)});
    }

    // Looks at the folder once, and answers what changed.
    void watch() {
        if (!watching) return;
        std::optional<Look> now;
        try {
            now = lookAt(folder);
        } catch (const FileError&) {
            // Anything but its absence (a parent that cannot be read, say) the next write tells.
            return;
        }
        if (!now) return remake();
        if (now->kind != FolderEntry::Kind::directory) {
            return report(FolderChange::Kind::unusable,
                          QuelvoError(fmt::format("Recording folder {} is no longer a folder.",
                                                  nameOf(folder))));
        }
        if (*now == seen) return;
        const bool another = now->device != seen.device || now->inode != seen.inode;
        seen = *now;
        if (another) return reportRemade();
        // Made read-only, or its permissions or owner changed: whether it still takes files. One
        // gone between the two looks the next look sees.
        const std::optional<int> refusal = Folder::refusesNewFiles(folder);
        if (refusal && *refusal != ENOENT) {
            report(FolderChange::Kind::unusable, unwritable(folder, std::strerror(*refusal)));
        }
    }

    void remake() {
        std::error_code error;
        if (!std::filesystem::create_directory(folder, error)) {
            // Someone was quicker; the next look tells what they made.
            if (!error || error.value() == EEXIST) return;
            return report(FolderChange::Kind::unusable,
                          QuelvoError(fmt::format(
                              "Recording folder {} was removed and could not be made again: {}.",
                              nameOf(folder), error.message())));
        }
        if (const std::optional<Look> made = lookIfAble(folder)) seen = *made;
        reportRemade();
    }

    void reportRemade() {
        report(FolderChange::Kind::remade,
               QuelvoError(fmt::format("Recording folder {} was removed. Recording continues in "
                                       "a new folder of that name.",
                                       nameOf(folder))));
    }

    std::optional<QuelvoError> attempt(const std::string& bytes) {
        watch();
        try {
            Folder::open(folder).replaceFile(std::string(manifestFileName), bytes);
            return std::nullopt;
        } catch (const FileError& failure) {
            return unwritable(folder, reasonOf(failure));
        }
    }
};

ManifestWriter::ManifestWriter(std::filesystem::path folder, std::string_view first,
                               FolderChanged onChange, Timing timing)
    : state_(std::make_shared<State>()) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        throw QuelvoError(fmt::format("Recording folder {} could not be made: {}.", nameOf(folder),
                                      made.message()));
    }
    try {
        Folder::open(folder).replaceFile(std::string(manifestFileName), first);
    } catch (const FileError& failure) {
        throw unwritable(folder, reasonOf(failure));
    }
    if (const std::optional<Look> look = lookIfAble(folder)) state_->seen = *look;
    state_->folder = std::move(folder);
    state_->timing = timing;
    state_->onChange = std::move(onChange);
    std::thread([state = state_] { run(state); }).detach();
}

ManifestWriter::~ManifestWriter() {
    std::lock_guard lock(state_->mutex);
    state_->watching = false;
    state_->closing = true;
    state_->changed.notify_all();
}

void ManifestWriter::write(std::string bytes, Written written) {
    std::lock_guard lock(state_->mutex);
    state_->pending = std::move(bytes);
    if (written) state_->waiting.push_back(std::move(written));
    state_->changed.notify_all();
}

void ManifestWriter::stopWatching() {
    state_->watching = false;
}

void ManifestWriter::writeNow(const std::filesystem::path& file, std::string_view bytes) {
    try {
        AtomicFile::write(file, bytes);
    } catch (const FileError& failure) {
        throw unwritable(file.parent_path(), reasonOf(failure));
    }
}

void ManifestWriter::run(const std::shared_ptr<State>& state) {
    // Its own name: a slow sync is the disk's, not the media queue's that made the writer.
    ThreadName::setForThisThread(threadLabel);
    RetryBackoff retries(state->timing.firstRetry, state->timing.longestRetry);
    // A version that failed, tried again at `retryAt` unless a newer one comes first.
    std::optional<std::string> unwritten;
    SteadyClock::time_point retryAt;
    SteadyClock::time_point nextLook = SteadyClock::now() + state->timing.folderCheck;

    std::unique_lock lock(state->mutex);
    for (;;) {
        const bool closing = state->closing;
        if (closing && !state->pending && !unwritten) return;
        SteadyClock::time_point until = SteadyClock::time_point::max();
        if (state->watching) until = nextLook;
        if (unwritten) until = std::min(until, retryAt);
        state->changed.wait_until(
            lock, until, [&] { return state->pending.has_value() || state->closing != closing; });

        std::optional<std::string> bytes = std::exchange(state->pending, std::nullopt);
        std::vector<Written> waiting = std::exchange(state->waiting, {});
        lock.unlock();
        const SteadyClock::time_point now = SteadyClock::now();
        if (bytes) {
            retries.reset();
        } else if (unwritten && now >= retryAt) {
            bytes = std::exchange(unwritten, std::nullopt);
        }
        if (bytes) {
            // Each attempt looks at the folder first.
            std::optional<QuelvoError> failure = state->attempt(*bytes);
            for (auto& written : waiting) written(failure);
            if (failure) {
                unwritten = std::move(bytes);
                retryAt = SteadyClock::now() + retries.next();
            } else {
                unwritten.reset();
            }
            nextLook = SteadyClock::now() + state->timing.folderCheck;
        } else if (now >= nextLook) {
            state->watch();
            nextLook = SteadyClock::now() + state->timing.folderCheck;
        }
        lock.lock();
    }
}

}  // namespace quelvo
