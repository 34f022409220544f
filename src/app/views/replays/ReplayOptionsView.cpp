/*
 * Shows two rows of chips whose only state is the bound ReplayOptions. A click goes to choose,
 * which writes the binding and then calls refresh; refresh marks each chip by comparing its value
 * with the bound one. A chip's pointer is stored at the same index as its value in the tables
 * below, and building, lookup and marking all rely on that.
 */
#include "views/replays/ReplayOptionsView.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/TileParts.hpp"

namespace quelvo {

namespace {

// The order here is the order of the chips on screen. The pointer arrays hold three entries each,
// so a fourth value needs a larger array as well.
constexpr ReplayOptions::Duration allDurations[] = {
    ReplayOptions::Duration::five, ReplayOptions::Duration::eight, ReplayOptions::Duration::ten};
constexpr ReplayOptions::Speed allSpeeds[] = {
    ReplayOptions::Speed::half, ReplayOptions::Speed::slow, ReplayOptions::Speed::full};

// Sets the look and the accessible state together, so the two cannot disagree.
void mark(Gtk::Button& chip, bool chosen) {
    TileParts::mark(chip, "selected", chosen);
    Accessibility::selected(chip, chosen);
}

}  // namespace

ReplayOptionsView::ReplayOptionsView(ViewBinding<ReplayOptions> options)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 14), options_(std::move(options)) {
    add_css_class("quelvo-replay-options");
    auto& title = *Gtk::make_managed<Gtk::Label>("Next capture");
    title.add_css_class("quelvo-headline");
    title.set_halign(Gtk::Align::START);
    append(title);
    Gtk::Box& durations = row("Duration");
    for (std::size_t i = 0; i < std::size(allDurations); ++i) {
        // A local copy lets the click handler capture the value itself instead of the loop's
        // index.
        const auto duration = allDurations[i];
        durations_[i] =
            &makeChip(durations, chipText(duration), [this, duration] { choose(duration); });
    }
    Gtk::Box& speeds = row("Speed");
    for (std::size_t i = 0; i < std::size(allSpeeds); ++i) {
        const auto speed = allSpeeds[i];
        speeds_[i] = &makeChip(speeds, chipText(speed), [this, speed] { choose(speed); });
    }
    // Has to come last: it dereferences every chip pointer, and they are null until the loops have
    // filled them.
    refresh();
}

std::string ReplayOptionsView::chipText(ReplayOptions::Duration duration) {
    // The text comes from the enumerator's number, so renumbering the enum changes what the chip
    // says.
    return std::to_string(static_cast<int>(duration)) + "s";
}

std::string ReplayOptionsView::chipText(ReplayOptions::Speed speed) {
    return std::to_string(static_cast<int>(speed)) + "%";
}

Gtk::Box& ReplayOptionsView::row(const char* label) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& text = *Gtk::make_managed<Gtk::Label>(label);
    text.set_size_request(72, -1);
    text.set_xalign(0);
    row.append(text);
    append(row);
    return row;
}

// The row owns the managed button, so the returned reference and the pointers kept from it stay
// valid while the chip is in its row.
Gtk::Button& ReplayOptionsView::makeChip(Gtk::Box& row, const std::string& text,
                                         std::function<void()> action) {
    auto& chip = *Gtk::make_managed<Gtk::Button>(text);
    chip.add_css_class("quelvo-replay-chip");
    chip.set_size_request(56, 32);
    chip.signal_clicked().connect(std::move(action));
    row.append(chip);
    return chip;
}

Gtk::Button& ReplayOptionsView::chip(ReplayOptions::Duration duration) {
    for (std::size_t i = 0; i < std::size(allDurations); ++i) {
        if (allDurations[i] == duration) return *durations_[i];
    }
    // A value that has no chip yields the first one, since a reference must be returned.
    return *durations_.front();
}

Gtk::Button& ReplayOptionsView::chip(ReplayOptions::Speed speed) {
    for (std::size_t i = 0; i < std::size(allSpeeds); ++i) {
        if (allSpeeds[i] == speed) return *speeds_[i];
    }
    return *speeds_.front();
}

void ReplayOptionsView::choose(ReplayOptions::Duration duration) {
    ReplayOptions options = options_.get();
    options.duration = duration;
    options_.set(options);
    // Reads the binding back, so the chips show what was actually stored.
    refresh();
}

void ReplayOptionsView::choose(ReplayOptions::Speed speed) {
    ReplayOptions options = options_.get();
    options.speed = speed;
    options_.set(options);
    refresh();
}

// With a bound value that matches no chip, the whole row is left unmarked.
void ReplayOptionsView::refresh() {
    const ReplayOptions options = options_.get();
    for (std::size_t i = 0; i < std::size(allDurations); ++i) {
        mark(*durations_[i], allDurations[i] == options.duration);
    }
    for (std::size_t i = 0; i < std::size(allSpeeds); ++i) {
        mark(*speeds_[i], allSpeeds[i] == options.speed);
    }
}

}  // namespace quelvo
