#include "outputs/ManifestWriter.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

namespace {

struct Failure {
    QuelvoError error;
    bool outOfSpace = false;
};

std::optional<Failure> attempt(const std::filesystem::path& file, std::string_view bytes) {
    try {
        AtomicFile::write(file, bytes);
        return std::nullopt;
    } catch (const FileError& failure) {
        const int number = failure.errorNumber();
        const std::string reason =
            number != 0 ? std::string(std::strerror(number)) : std::string(failure.what());
        return Failure{
            QuelvoError(fmt::format("The recording manifest could not be written: {}.", reason)),
            number == ENOSPC || number == EDQUOT};
    }
}

}  // namespace

struct ManifestWriter::State {
    std::filesystem::path file;
    Nanoseconds retryInterval;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> pending;
    std::vector<Written> waiting;
    bool closing = false;
};

ManifestWriter::ManifestWriter(std::filesystem::path file, Nanoseconds retryInterval)
    : state_(std::make_shared<State>()) {
    state_->file = std::move(file);
    state_->retryInterval = retryInterval;
    std::thread([state = state_] { run(state); }).detach();
}

ManifestWriter::~ManifestWriter() {
    std::lock_guard lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
}

void ManifestWriter::write(std::string bytes, Written written) {
    std::lock_guard lock(state_->mutex);
    state_->pending = std::move(bytes);
    if (written) state_->waiting.push_back(std::move(written));
    state_->changed.notify_all();
}

void ManifestWriter::writeNow(const std::filesystem::path& file, std::string_view bytes) {
    if (auto failure = attempt(file, bytes)) throw failure->error;
}

void ManifestWriter::run(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->pending || state->closing; });
        if (!state->pending) return;
        std::string bytes = *std::exchange(state->pending, std::nullopt);
        std::vector<Written> waiting = std::exchange(state->waiting, {});
        lock.unlock();
        std::optional<Failure> failure = attempt(state->file, bytes);
        for (auto& written : waiting) {
            written(failure ? std::optional(failure->error) : std::nullopt);
        }
        // Space may come back; any other failure would only repeat itself.
        while (failure && failure->outOfSpace) {
            lock.lock();
            const bool replaced = state->changed.wait_for(
                lock, state->retryInterval, [&] { return state->pending.has_value(); });
            lock.unlock();
            if (replaced) break;
            failure = attempt(state->file, bytes);
        }
        lock.lock();
    }
}

}  // namespace quelvo
