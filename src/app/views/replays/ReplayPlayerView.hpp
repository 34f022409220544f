#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/ProgramFrameStore.hpp"
#include "platform/Clock.hpp"
#include "replays/ReplayPlayback.hpp"
#include "views/components/ProgramPreview.hpp"

namespace quelvo {

// The local preview's player of one replay movie: silent (only pictures are decoded), played
// once from its start at the movie's own timing, each picture at its presentation time as the
// clock counts from the moment the player is ready. A slow-motion replay is slow through its time
// stamps alone. "Play from start" plays it again with a new player.
class ReplayPlayerView : public Gtk::Box {
  public:
    // The clock the pictures are timed by and the player of each movie, handed down by the
    // application's assembly: the replay player the engine plays replays with.
    struct Playback {
        const MonotonicClock& clock;
        std::function<std::shared_ptr<ReplayPlayback>()> makePlayer;
    };

    explicit ReplayPlayerView(Playback playback);
    ~ReplayPlayerView() override;

    // Plays `movie` from its start with a new player.
    void play(const std::filesystem::path& movie);
    // Stops and lets go of the player; the last picture stays.
    void stop();
    bool hasPlayer() const { return player_ != nullptr; }
    // Seconds into the movie of the picture shown last; none before the first.
    std::optional<double> shownAt() const { return shownAt_; }
    const ProgramFrameStore& frames() const { return frames_; }
    Gtk::Button& playAgain() { return again_; }

  private:
    struct Readiness;

    bool onTick(const Glib::RefPtr<Gdk::FrameClock>& clock);
    void removeTick();

    Playback playback_;
    ProgramFrameStore frames_;
    ProgramPreview screen_;
    Gtk::Button again_{"Play from start"};
    std::optional<std::filesystem::path> movie_;
    std::shared_ptr<ReplayPlayback> player_;
    std::shared_ptr<Readiness> readiness_;
    std::optional<Nanoseconds> startedAt_;
    std::optional<double> shownAt_;
    FrameRef shown_;
    guint tick_ = 0;
};

}  // namespace quelvo
