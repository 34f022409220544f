/*
 * Counts holders under a mutex: take adds one after a bounded wait, and releasing a Held subtracts
 * one and wakes the waiters.
 */
#include "outputs/EncoderTurn.hpp"

#include <utility>

namespace quelvo {

EncoderTurn::Held& EncoderTurn::Held::operator=(Held&& other) noexcept {
    if (this != &other) {
        release();
        turn_ = std::move(other.turn_);
    }
    return *this;
}

void EncoderTurn::Held::release() {
    // Emptying turn_ first makes a second release do nothing.
    if (auto turn = std::exchange(turn_, nullptr)) turn->giveBack();
}

EncoderTurn::Held EncoderTurn::take() {
    std::unique_lock lock(mutex_);
    // The result is ignored: after a timeout the count simply goes from 1 to 2.
    freed_.wait_for(lock, patience_, [this] { return holders_ == 0; });
    ++holders_;
    return Held(shared_from_this());
}

int EncoderTurn::holders() const {
    std::lock_guard lock(mutex_);
    return holders_;
}

void EncoderTurn::giveBack() {
    {
        std::lock_guard lock(mutex_);
        --holders_;
    }
    freed_.notify_all();
}

}  // namespace quelvo
