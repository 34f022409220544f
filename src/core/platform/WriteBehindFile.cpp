/*
 * Writes a file on a detached thread, so that callers wait for the disk only when too many chunks
 * are unwritten or when they close. append queues a chunk, and run takes the chunks in order,
 * writing and syncing each before the next. Both sides share one State, whose mutex guards the
 * queue, the flags and the failure, and whose condition variable announces every change. The first
 * failure ends the writing and is thrown to later callers of append and close.
 */
#include "platform/WriteBehindFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/FileDescriptor.hpp"
#include "platform/FileError.hpp"
#include "platform/ThreadName.hpp"

namespace quelvo {

struct WriteBehindFile::State {
    std::filesystem::path path;
    std::size_t unwrittenLimit = 1;
    FileDescriptor fd;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> chunks;
    bool writing = false;  // a chunk taken off `chunks` is still being written
    bool closing = false;
    bool ended = false;
    std::optional<FileError> failure;
    // Set while the file is still to be made with the first chunk.
    std::function<void()> onMade;

    // O_EXCL makes an existing file an error, so nothing is ever overwritten.
    bool create() {
        // Inside the folder as it stands, never through a link put in the folder's place.
        const std::filesystem::path folderPath = path.has_parent_path() ? path.parent_path() : ".";
        const FileDescriptor folder(
            ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid()) return fail("create", errno);
        fd = FileDescriptor(::openat(folder.get(), path.filename().c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        return fd.valid() || fail("create", errno);
    }

    bool writeFirst(const std::vector<std::uint8_t>& chunk) {
        if (!create() || !writeOut(chunk)) return false;
        // Called on the writer thread without the mutex, once the first chunk is written but not
        // yet synced. The exchange empties onMade, which sends later chunks straight to writeOut.
        std::exchange(onMade, nullptr)();
        return sync();
    }

    bool write(const std::vector<std::uint8_t>& chunk) {
        if (onMade) return writeFirst(chunk);
        return writeOut(chunk) && sync();
    }

    bool writeOut(const std::vector<std::uint8_t>& chunk) {
        std::size_t written = 0;
        while (written < chunk.size()) {
            // write may take less than it was given: if 6 of 10 bytes go out, the next round
            // offers the other 4.
            const ssize_t n = ::write(fd.get(), chunk.data() + written, chunk.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail("write", errno);
            written += std::size_t(n);
        }
        return true;
    }

    bool sync() { return ::fdatasync(fd.get()) == 0 || fail("sync", errno); }

    bool end() {
        // A file never given a chunk is never made.
        if (!fd.valid()) return true;
        if (::fsync(fd.get()) != 0) return fail("sync", errno);
        if (fd.close() != 0) return fail("close", errno);
        return true;
    }

    // Takes the mutex itself, so it must not be called with the mutex held. The chunks still
    // queued are dropped, and the false lets callers return its result directly.
    bool fail(const char* operation, int errorNumber) {
        std::lock_guard lock(mutex);
        failure.emplace(operation, path, errorNumber);
        chunks.clear();
        return false;
    }

    // Needs the mutex once the writer thread runs. The failure is kept, so each later call throws
    // it again.
    void throwFailure() const {
        if (failure) throw *failure;
    }

    bool roomOrFailure() const {
        // The chunk being written still counts: with a limit of 2, one in writing and one queued
        // leave no room. A failure ends the wait too, so that queue can throw it.
        return failure || chunks.size() + (writing ? 1 : 0) < unwrittenLimit;
    }

    void queue(std::vector<std::uint8_t> chunk) {
        throwFailure();
        chunks.push_back(std::move(chunk));
        changed.notify_all();
    }
};

WriteBehindFile::WriteBehindFile(std::filesystem::path path, std::size_t unwrittenLimit)
    : state_(std::make_shared<State>()) {
    state_->path = std::move(path);
    state_->unwrittenLimit = std::max<std::size_t>(unwrittenLimit, 1);
    if (!state_->create()) state_->throwFailure();
    // The thread's own pointer keeps State alive after this object is gone.
    std::thread([state = state_] { run(state); }).detach();
}

WriteBehindFile::WriteBehindFile(std::filesystem::path path, std::size_t unwrittenLimit,
                                 std::function<void()> onMade)
    : state_(std::make_shared<State>()) {
    state_->path = std::move(path);
    state_->unwrittenLimit = std::max<std::size_t>(unwrittenLimit, 1);
    // A set onMade is what marks the file as not yet made, so an empty one is replaced by a
    // function that does nothing.
    state_->onMade = onMade ? std::move(onMade) : [] {};
    std::thread([state = state_] { run(state); }).detach();
}

// Does not wait: the thread still writes what is queued, but a failure from then on reaches
// nobody. Call close to learn the outcome.
WriteBehindFile::~WriteBehindFile() {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
}

void WriteBehindFile::run(const std::shared_ptr<State>& state) {
    // Its own name: a slow sync is the disk's, not the thread's that made the file.
    ThreadName::setForThisThread(threadLabel);
    for (;;) {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return !state->chunks.empty() || state->closing; });
        // Closing ends the loop only once the queue is empty.
        if (state->chunks.empty()) break;
        auto chunk = std::move(state->chunks.front());
        state->chunks.pop_front();
        state->writing = true;
        lock.unlock();
        const bool written = state->write(chunk);
        // Freed before the caller can learn that it was written.
        std::vector<std::uint8_t>().swap(chunk);
        lock.lock();
        state->writing = false;
        state->changed.notify_all();
        if (!written) break;
    }
    std::unique_lock lock(state->mutex);
    const bool failed = state->failure.has_value();
    // Released because end may call fail, which locks the same mutex.
    lock.unlock();
    if (!failed) state->end();
    lock.lock();
    // Set after the last sync and close, so that a waiting close sees their failures too.
    state->ended = true;
    state->changed.notify_all();
}

void WriteBehindFile::append(std::vector<std::uint8_t> chunk) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->roomOrFailure(); });
    state_->queue(std::move(chunk));
}

bool WriteBehindFile::append(std::vector<std::uint8_t> chunk, Deadline deadline) {
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_until(lock, deadline, [&] { return state_->roomOrFailure(); })) {
        // The chunk was not queued and will not be written.
        return false;
    }
    state_->queue(std::move(chunk));
    return true;
}

void WriteBehindFile::close() {
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return state_->ended; });
    state_->throwFailure();
}

bool WriteBehindFile::close(Deadline deadline) {
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    // On false the thread goes on finishing the file, and close may be called again to wait
    // longer.
    if (!state_->changed.wait_until(lock, deadline, [&] { return state_->ended; })) return false;
    state_->throwFailure();
    return true;
}

}  // namespace quelvo
