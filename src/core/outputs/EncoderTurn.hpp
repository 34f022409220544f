#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quelvo {

// Lets the encoders of one segment at a time hold their memory: a segment's writer takes the
// turn before it opens its encoders and gives it back once it has closed them, so that at a
// segment change the next segment's encoders are not made while the last one's still flush.
// Taking the turn waits no longer than `patience`, after which the writer goes ahead beside the
// one that still holds it: a writer held up by a stalled disk never costs the next segment its
// pictures, only the memory.
class EncoderTurn : public std::enable_shared_from_this<EncoderTurn> {
  public:
    static constexpr std::chrono::milliseconds defaultPatience{500};

    // The turn while it is held; given back when released or destroyed.
    class Held {
      public:
        Held() = default;
        ~Held() { release(); }
        Held(Held&& other) noexcept : turn_(std::move(other.turn_)) {}
        Held& operator=(Held&& other) noexcept;
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        void release();

      private:
        friend class EncoderTurn;
        explicit Held(std::shared_ptr<EncoderTurn> turn) : turn_(std::move(turn)) {}
        std::shared_ptr<EncoderTurn> turn_;
    };

    explicit EncoderTurn(std::chrono::milliseconds patience = defaultPatience)
        : patience_(patience) {}

    // Waits until no other writer holds the turn, or `patience` has passed.
    Held take();
    // Writers holding the turn now: more than one only after a wait ran out.
    int holders() const;

  private:
    void giveBack();

    const std::chrono::milliseconds patience_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int holders_ = 0;
};

}  // namespace quelvo
