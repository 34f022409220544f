/*
 * A small locked queue between the thread that submits ticks and the run that takes them. The run
 * takes until nothing is left, then leaves a wake that the next packet or a disable calls. Wakes
 * are moved out under the lock and called after it, so a wake may use the mailbox again.
 */
#include "outputs/ProgramMailbox.hpp"
#include <utility>

namespace quelvo {

void ProgramMailbox::submit(ProgramPacket packet) {
    std::deque<ProgramPacket> discarded;
    std::function<void()> wake;
    {
        std::lock_guard guard(lock_);
        if (!enabled_) return;
        if (packets_.size() >= capacity) {
            dropped_ += std::int64_t(packets_.size());
            overflow_ = true;
            discarded.swap(packets_);
        }
        // The new packet is kept even after an overflow: with 3 waiting, a fourth adds 3 to
        // `dropped_` and waits alone.
        packets_.push_back(std::move(packet));
        wake.swap(wake_);
    }
    // The frames' references are released outside the lock.
    if (wake) wake();
}

ProgramMailbox::Taken ProgramMailbox::take() {
    std::lock_guard guard(lock_);
    Taken taken;
    taken.overflow = std::exchange(overflow_, false);
    if (!packets_.empty()) {
        taken.packet = std::move(packets_.front());
        packets_.pop_front();
    }
    taken.dropped = dropped_;
    return taken;
}

void ProgramMailbox::whenReady(std::function<void()> wake) {
    {
        std::lock_guard guard(lock_);
        if (enabled_ && packets_.empty()) {
            wake_ = std::move(wake);
            return;
        }
    }
    wake();
}

void ProgramMailbox::enable() {
    std::lock_guard guard(lock_);
    enabled_ = true;
    // Nothing from an earlier connection may reach the new one; only `dropped_` carries on.
    packets_.clear();
    overflow_ = false;
}

void ProgramMailbox::disable() {
    std::deque<ProgramPacket> discarded;
    std::function<void()> wake;
    {
        std::lock_guard guard(lock_);
        enabled_ = false;
        discarded.swap(packets_);
        overflow_ = false;
        wake.swap(wake_);
    }
    if (wake) wake();
}

bool ProgramMailbox::enabled() const {
    std::lock_guard guard(lock_);
    return enabled_;
}

std::int64_t ProgramMailbox::dropped() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

}  // namespace quelvo
