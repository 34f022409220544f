#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "outputs/ProgramPublishing.hpp"

namespace quelvo {

// Hands ticks from the engine to the publishing run. At most 3 wait: a fourth throws away all
// that wait (counted in `dropped`, never reset) and flags an overflow. While disabled every
// packet is discarded without being counted. The run sleeps until a packet comes.
class ProgramMailbox {
  public:
    static constexpr std::size_t capacity = 3;

    struct Taken {
        bool overflow = false;
        std::optional<ProgramPacket> packet;
        std::int64_t dropped = 0;
    };

    void submit(ProgramPacket packet);
    // Clears the overflow flag it reports.
    Taken take();
    // Calls `wake` once, outside the lock, as soon as a packet waits or the mailbox is disabled:
    // at once when one of them is so already. A later call replaces a wake not yet called.
    void whenReady(std::function<void()> wake);
    void enable();
    void disable();
    bool enabled() const;
    std::int64_t dropped() const;

  private:
    mutable std::mutex lock_;
    std::deque<ProgramPacket> packets_;
    bool enabled_ = false;
    bool overflow_ = false;
    std::int64_t dropped_ = 0;
    std::function<void()> wake_;
};

}  // namespace quelvo
