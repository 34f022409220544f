/*
 * Feeds frame stores from a background thread while a benchmark measures something else. Starting
 * launches the loop, which draws one picture, hands it to the stores in turn and sleeps until the
 * next deadline. Stopping clears the shared flag and joins, so it can wait for the current sleep
 * to end. The stores are not owned and must outlive the running thread.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/ProgramFrameStore.hpp"
#include "media/FramePool.hpp"

namespace quelvo::bench {

// Publishes a moving pattern into the stores at 30 Hz on absolute deadlines, counting the ticks
// it woke too late for.
class FramePublisher {
  public:
    explicit FramePublisher(std::vector<ProgramFrameStore*> stores) : stores_(std::move(stores)) {}

    void start() {
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    ~FramePublisher() { stop(); }
    long skipped() const { return skipped_; }

  private:
    void run() {
        const auto period = std::chrono::nanoseconds(1'000'000'000 / 30);
        auto deadline = std::chrono::steady_clock::now();
        std::uint64_t index = 0;
        while (running_) {
            for (ProgramFrameStore* store : stores_) store->publish(frame(index));
            ++index;
            // Added to the old deadline, not to the current time, so a late wake does not shift
            // the ticks after it.
            deadline += period;
            std::this_thread::sleep_until(deadline);
            if (std::chrono::steady_clock::now() - deadline > period) ++skipped_;
        }
    }

    FrameRef frame(std::uint64_t index) {
        std::shared_ptr<ProgramFrame> frame = pool_.make();
        // Moves 16 pixels a frame and wraps after 76 frames. The largest offset is 1200, so the
        // 64-pixel bar ends at 1264, inside the 1280-pixel row.
        const std::int32_t bar = std::int32_t(index * 16 % 1216);
        for (std::int32_t y = 0; y < frame->height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
            std::fill(row, row + frame->width(), 0xff10305au);
            std::fill(row + bar, row + bar + 64, 0xffffffffu);
        }
        return frame;
    }

    std::vector<ProgramFrameStore*> stores_;
    FramePool pool_{1280, 720, 16};
    std::atomic<bool> running_{false};
    std::atomic<long> skipped_{0};
    std::thread thread_;
};

}  // namespace quelvo::bench
