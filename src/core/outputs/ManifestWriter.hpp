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

// Writes a recording's "manifest.json" atomically on a thread of its own, in the order its
// versions are handed over, so that the caller never waits for the disk. Every version is
// whole, so one still waiting when a newer one comes is left out. A version that meets a full
// disk is tried again every `retryInterval` until it is written or a newer one replaces it, even
// after the writer has gone: a recording ended by the full disk is mended once space returns.
class ManifestWriter {
  public:
    // Told once, on the writer's thread, how the first attempt at the version (or at the newer
    // one that replaced it) went.
    using Written = std::function<void(std::optional<QuelvoError> failure)>;

    explicit ManifestWriter(std::filesystem::path file,
                            Nanoseconds retryInterval = std::chrono::seconds(1));
    // What is handed over is still written; the thread ends on its own.
    ~ManifestWriter();
    ManifestWriter(const ManifestWriter&) = delete;
    ManifestWriter& operator=(const ManifestWriter&) = delete;

    void write(std::string bytes, Written written);

    // Writes `bytes` to `file` at once; throws QuelvoError with the system's reason.
    static void writeNow(const std::filesystem::path& file, std::string_view bytes);

  private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

}  // namespace quelvo
