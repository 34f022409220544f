/*
 * Lays out the game files sheet: a header with the title and the closing button, above a scrolling
 * card that holds the review panel. The sheet itself only arranges and wires; the panel gets the
 * recordings and the reveal callback, and closing is left to the presenter's callback.
 */
#include "views/sheets/GameFilesSheet.hpp"

#include "model/RecordingList.hpp"
#include "views/components/QuelvoCard.hpp"

namespace quelvo {

GameFilesSheet::GameFilesSheet(RecordingList& recordings, ReviewPanel::Reveal reveal,
                               std::function<void()> dismiss)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      dismiss_(std::move(dismiss)),
      review_(recordings, std::move(reveal)) {
    // It lists the recordings as they are when it opens: a session that just ended is among them.
    recordings.refreshRecordings();
    add_css_class("quelvo-sheet");
    set_size_request(720, 480);
    auto& header = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    header.append(sheetTitle("Game files"));
    done_.add_css_class("quelvo-button");
    done_.signal_clicked().connect([this] { dismiss_(); });
    header.append(done_);
    append(header);
    auto& card = *Gtk::make_managed<QuelvoCard>(16);
    card.append(review_);
    scroller_.set_child(card);
    // Without sideways scrolling the card's width counts towards the sheet's own minimum width;
    // the vertical bar shows even when the content is short.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
    scroller_.set_vexpand(true);
    append(scroller_);
}

}  // namespace quelvo
