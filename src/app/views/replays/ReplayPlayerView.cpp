/*
 * Plays one movie at a time by polling from GTK's frame tick. play() clears the last run and
 * starts a new player preparing; that callback sets flags, which onTick() reads before asking the
 * player for the picture due and publishing it to the store the screen was built on.
 */
#include "views/replays/ReplayPlayerView.hpp"

#include <atomic>

#include "views/components/Accessibility.hpp"

namespace quelvo {

namespace {

// Past its last picture a movie has ended once nothing new came for this long.
constexpr double endAfterSeconds = 2;

}  // namespace

// Set on the player's queue, read on the main loop.
struct ReplayPlayerView::Readiness {
    std::atomic<bool> ready{false};
    std::atomic<bool> failed{false};
};

ReplayPlayerView::ReplayPlayerView(Playback playback)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), playback_(std::move(playback)), screen_(frames_) {
    screen_.set_vexpand(true);
    append(screen_);
    again_.add_css_class("quelvo-link");
    again_.set_halign(Gtk::Align::START);
    again_.set_sensitive(false);
    again_.signal_clicked().connect([this] {
        if (movie_) play(*movie_);
    });
    Accessibility::hint(again_, "Play the replay preview again from its start");
    append(again_);
}

ReplayPlayerView::~ReplayPlayerView() {
    stop();
}

// stop() comes first so the earlier tick callback and player are gone before new ones take their
// place.
void ReplayPlayerView::play(const std::filesystem::path& movie) {
    stop();
    movie_ = movie;
    shown_.reset();
    shownAt_.reset();
    again_.set_sensitive(true);
    player_ = playback_.makePlayer();
    readiness_ = std::make_shared<Readiness>();
    // The callback holds its own share of the flags, so an answer after stop() still has somewhere
    // to write and cannot mark the next movie ready.
    player_->prepare(movie, false, [readiness = readiness_](std::exception_ptr error) {
        (error ? readiness->failed : readiness->ready).store(true);
    });
    tick_ = add_tick_callback(sigc::mem_fun(*this, &ReplayPlayerView::onTick));
}

void ReplayPlayerView::stop() {
    removeTick();
    if (player_) player_->stop();
    player_.reset();
    readiness_.reset();
    startedAt_.reset();
}

void ReplayPlayerView::removeTick() {
    if (tick_ != 0) remove_tick_callback(tick_);
    tick_ = 0;
}

bool ReplayPlayerView::onTick(const Glib::RefPtr<Gdk::FrameClock>&) {
    // Returning false makes GTK drop the callback, so the id is zeroed to keep removeTick() from
    // removing it again.
    if (!player_ || readiness_->failed.load()) {
        tick_ = 0;
        return false;
    }
    if (!readiness_->ready.load()) return true;
    const Nanoseconds now = playback_.clock.now();
    // Time counts from the first tick that finds the player ready, so slow preparation skips no
    // pictures.
    if (!startedAt_) startedAt_ = now;
    const double seconds = std::chrono::duration<double>(now - *startedAt_).count();
    FrameRef frame = player_->frame(seconds);
    if (frame && frame != shown_) {
        shown_ = frame;
        shownAt_ = seconds;
        frames_.publish(std::move(frame));
        return true;
    }
    // With the last picture at 10.0 s, ticking ends once no frame comes past 12.0 s. Before the
    // first picture it keeps waiting.
    if (!frame && shownAt_ && seconds - *shownAt_ > endAfterSeconds) {
        tick_ = 0;
        return false;
    }
    return true;
}

}  // namespace quelvo
