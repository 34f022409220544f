/*
 * Builds a heading, a media area and a note around one clip, choosing between a picture and a
 * player once, in the constructor. The player exists from then on but gets its movie when the
 * widget is mapped and is stopped when it is unmapped. The Done button just runs the dismiss
 * callback, so closing is left to the owner.
 */
#include "views/replays/ReplayPreview.hpp"

#include <fmt/format.h>

namespace quelvo {

namespace {

constexpr int inset = 20;

// Read each time the preview is built; nothing when the file is no picture.
Glib::RefPtr<Gdk::Texture> readImage(const std::filesystem::path& file) {
    // GTK reports a missing or undecodable file by throwing; the empty reference lets buildMedia()
    // leave the area blank.
    try {
        return Gdk::Texture::create_from_filename(file.string());
    } catch (const Glib::Error&) {
        return {};
    }
}

}  // namespace

ReplayPreview::ReplayPreview(Clip clip, ReplayPlayerView::Playback playback,
                             std::function<void()> dismiss)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      clip_(std::move(clip)),
      dismiss_(std::move(dismiss)) {
    add_css_class("quelvo-replay-preview");
    set_margin(inset);
    set_size_request(mediaWidth, -1);
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& heading = *Gtk::make_managed<Gtk::Label>(title(clip_));
    heading.add_css_class("quelvo-headline");
    heading.set_hexpand(true);
    heading.set_xalign(0);
    header.append(heading);
    done_.add_css_class("quelvo-button");
    done_.signal_clicked().connect([this] { dismiss_(); });
    header.append(done_);
    append(header);
    buildMedia(std::move(playback));
    auto& note = *Gtk::make_managed<Gtk::Label>(caption(clip_));
    note.add_css_class("quelvo-callout");
    note.add_css_class("quelvo-secondary");
    note.set_wrap(true);
    note.set_xalign(0.5);
    append(note);
}

std::string ReplayPreview::title(const Clip& clip) {
    return clip.isStill ? "Image preview · not on air" : "Replay preview · not on air";
}

// The still is tested before the import, so an imported still gets the still's caption and not the
// one about speed and muting.
std::string ReplayPreview::caption(const Clip& clip) {
    if (clip.isStill) return "Holds until Return to Live · commentary stays live";
    if (clip.imported) {
        return "Imported clip · original speed · clip muted; commentary stays live on air";
    }
    // The casts drop any fraction, so a duration of 7.9 would read as 7 seconds.
    return fmt::format(
        "{} seconds captured · {}% speed · silent clip; commentary stays live on air",
        static_cast<long long>(clip.options.duration), static_cast<long long>(clip.options.speed));
}

// A still that cannot be read leaves an empty player area, as no player is made for stills.
void ReplayPreview::buildMedia(ReplayPlayerView::Playback playback) {
    media_.set_halign(Gtk::Align::CENTER);
    media_.add_css_class("quelvo-replay-media");
    if (!clip_.isStill) {
        player_ = std::make_unique<ReplayPlayerView>(std::move(playback));
        media_.setChild(*player_);
    } else if (auto image = readImage(clip_.url)) {
        still_ = std::make_unique<Gtk::Picture>(image);
        still_->set_content_fit(Gtk::ContentFit::CONTAIN);
        still_->set_can_shrink(true);
        media_.setChild(*still_);
    }
    append(media_);
}

// Each mapping plays the movie from its start, also when the same preview is shown again after
// being hidden.
void ReplayPreview::on_map() {
    Gtk::Box::on_map();
    if (player_) player_->play(clip_.url);
}

// The player is stopped before the base class unmaps, which takes its tick callback away while the
// widget is still mapped.
void ReplayPreview::on_unmap() {
    if (player_) player_->stop();
    Gtk::Box::on_unmap();
}

}  // namespace quelvo
