#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// Reads the game clock out of a scoreboard controller's serial stream. A frame runs from SYN to
// ETB; only the game clock item is read. Times are seconds of a monotonic clock that the caller
// chooses: the decoder reads no clock itself, and its owner serialises every call.
class ControllerClockDecoder {
  public:
    static constexpr std::uint8_t syn = 0x16;
    static constexpr std::uint8_t etb = 0x17;
    static constexpr std::uint8_t soh = 0x01;
    static constexpr std::uint8_t stx = 0x02;
    static constexpr std::uint8_t eot = 0x04;
    static constexpr std::size_t maxFrameBytes = 4200;
    static constexpr std::string_view clockItem = "004210";
    // How long a clock is shown after the frame that carried it.
    static constexpr double freshSeconds = 3.0;

    // Consumes the bytes in order and decodes every frame an ETB completes, stamped `now`.
    void receive(ByteView data, double now);

    // The last valid clock, trimmed ("8:00"), and the `now` of its frame; set and cleared together.
    const std::optional<std::string>& clock() const { return clock_; }
    std::optional<double> clockReceivedAt() const { return clockReceivedAt_; }
    std::int64_t validPackets() const { return validPackets_; }
    std::int64_t rejectedPackets() const { return rejectedPackets_; }

    // The clock while it is at most three seconds old (and not stamped after `now`).
    std::optional<std::string> displayedClock(double now) const;

    // "M:SS" or "MM:SS" in ASCII digits with seconds below 60, untrimmed.
    static bool isClock(std::string_view text);

  private:
    void decode(double now);
    void refuse() { ++rejectedPackets_; }

    // Fixed storage: collecting a frame never allocates.
    std::array<std::uint8_t, maxFrameBytes> frame_{};
    std::size_t frameLength_ = 0;
    bool collecting_ = false;
    std::optional<std::string> clock_;
    std::optional<double> clockReceivedAt_;
    std::int64_t validPackets_ = 0;
    std::int64_t rejectedPackets_ = 0;
};

}  // namespace quelvo
