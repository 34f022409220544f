#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/Executor.hpp"
#include "replays/HighlightPlayback.hpp"
#include "replays/ReplayPlayback.hpp"

namespace quelvo {

// Plays one prepared clip once: its whole sound is decoded before air into 48 kHz stereo, each
// decoded buffer placed at its own time; its pictures come from a picture reader of its own.
// Sound is handed out per tick under a short lock; stopping releases it at once and makes a
// preparation still under way end with TaskCancelled.
class HighlightClipPlayer final : public HighlightPlayback {
  public:
    static constexpr double longestSound = 60;
    static constexpr std::size_t samplesPerCall = 3200;

    // Decoding runs on `decoding`; pictures come from `video`.
    HighlightClipPlayer(std::shared_ptr<ReplayPlayback> video, std::shared_ptr<Executor> decoding);
    // Players that decode on `decoding`, each with a replay player of its own for pictures.
    static std::function<std::shared_ptr<HighlightPlayback>()> factory(
        std::shared_ptr<Executor> decoding);
    ~HighlightClipPlayer() override;
    HighlightClipPlayer(const HighlightClipPlayer&) = delete;
    HighlightClipPlayer& operator=(const HighlightClipPlayer&) = delete;

    // `completion` is called on the decoding queue or the picture reader's.
    void prepare(const std::filesystem::path& file, double duration, bool still, bool audioOnly,
                 Completion completion) override;
    FrameRef frame(double seconds) override;
    std::vector<float> audio(double seconds) override;
    void stop() override;

    // Samples of decoded sound held.
    std::size_t heldSamples() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quelvo
