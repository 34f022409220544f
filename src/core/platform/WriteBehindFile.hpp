#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace quelvo {

// A new file written in order by a thread of its own (named `threadLabel`): each appended chunk
// is written and then made durable (fdatasync) there, so that the caller never waits on a slow
// disk unless `unwrittenLimit` chunks are already waiting. Failures throw FileError: the first
// one also ends the file, and every later call throws it again.
class WriteBehindFile {
  public:
    static constexpr const char* threadLabel = "quelvo.filesync";

    // Creates the file; an existing file or link of that name is never replaced or followed,
    // nor a link standing in place of its folder.
    WriteBehindFile(std::filesystem::path path, std::size_t unwrittenLimit);
    // The same, but made by its thread together with the first chunk, so that it never exists
    // empty (a failure to make it is the first failure); `onMade` runs there once the file
    // holds that chunk, before it is synced.
    WriteBehindFile(std::filesystem::path path, std::size_t unwrittenLimit,
                    std::function<void()> onMade);
    // A file never closed keeps every chunk already appended; its thread ends on its own, so
    // that a stalled disk never holds up the caller.
    ~WriteBehindFile();
    WriteBehindFile(const WriteBehindFile&) = delete;
    WriteBehindFile& operator=(const WriteBehindFile&) = delete;

    using Deadline = std::chrono::steady_clock::time_point;

    // Queues `chunk`; waits while `unwrittenLimit` chunks are still unwritten.
    void append(std::vector<std::uint8_t> chunk);
    // The same, waiting no later than `deadline`: false, with the chunk not taken, when the
    // disk has not made room by then.
    bool append(std::vector<std::uint8_t> chunk, Deadline deadline);
    // Waits until every chunk is written, syncs the whole file and closes it.
    void close();
    // The same, waiting no later than `deadline`: false when the file is not closed by then
    // (its thread goes on alone).
    bool close(Deadline deadline);

  private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace quelvo
