/*
 * Builds the program card once, in the constructor: a header, then a wide left column beside a
 * narrow right one. The boxes for media, replay and overlays are placed here empty and are filled
 * by callers through the accessors. From then on only refresh() acts, following the program status
 * to show or hide the connect button and to enable or disable the replay section.
 */
#include "views/monitor/ProgramMonitor.hpp"

#include "model/ProgramControl.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"

namespace quelvo {

ProgramMonitor::ProgramMonitor(const ProgramControl& program, InputSettings& inputs,
                               ContentControls& content, const ProgramFeeds& feeds,
                               const Glib::ustring& selectInputsAction)
    : QuelvoCard(14),
      program_(program),
      preview_(feeds.program),
      previewRow_(program, inputs, content, feeds) {
    append(header());
    // Boxes needed only for layout are managed, so the container they are added to owns them;
    // those that callers reach later are members of the card.
    auto& body = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    body.append(leftColumn(selectInputsAction));
    body.append(buildRightColumn());
    append(body);
    refreshOn(sigc::mem_fun(*this, &ProgramMonitor::refresh), program.status());
    refresh();
}

Gtk::Box& ProgramMonitor::header() {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& title = sectionTitle("PROGRAM MONITOR");
    title.set_hexpand(true);
    auto& format = *Gtk::make_managed<Gtk::Label>("720p / 30");
    format.add_css_class("quelvo-monospace");
    format.add_css_class("quelvo-secondary");
    row.append(title);
    row.append(format);
    return row;
}

Gtk::Box& ProgramMonitor::leftColumn(const Glib::ustring& selectInputsAction) {
    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    // The left column takes whatever width the fixed right column leaves.
    column.set_hexpand(true);
    picture_.set_overflow(Gtk::Overflow::HIDDEN);
    picture_.add_css_class("quelvo-picture");
    // The main child gives the overlay its size, so area_ sets the 16:9 height and the preview
    // adapts to it. Overlays added later lie on top, which puts the button over the preview.
    picture_.set_child(area_);
    picture_.add_overlay(preview_);
    makeConnectButton(selectInputsAction);
    picture_.add_overlay(connect_);
    column.append(picture_);
    column.append(previewRow_);
    column.append(mediaRow_);
    return column;
}

Gtk::Widget& ProgramMonitor::buildRightColumn() {
    // This box was handed to rightColumn_ as its child at construction. It is filled here, but the
    // wrapper is what gets returned, since the wrapper holds the width at 210.
    auto& column = rightColumnContent_;
    column.append(replay_);
    column.append(divider());
    column.append(sectionTitle("OVERLAYS"));
    column.append(overlay_);
    column.append(pictureInPicture_);
    column.append(banner_);
    return rightColumn_;
}

void ProgramMonitor::makeConnectButton(const Glib::ustring& selectInputsAction) {
    auto& label = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    label.add_css_class("quelvo-connect-label");
    auto& symbol = QuelvoSymbols::image("play.rectangle");
    symbol.set_pixel_size(48);
    auto& text = *Gtk::make_managed<Gtk::Label>("Connect sources below");
    text.add_css_class("quelvo-callout");
    label.append(symbol);
    label.append(text);
    connect_.set_child(label);
    connect_.add_css_class("quelvo-connect-sources");
    connect_.set_halign(Gtk::Align::CENTER);
    connect_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(connect_, "Connect sources below");
    Accessibility::hint(connect_, "Scroll to camera and audio sources");
    // GTK looks the action up through the button's ancestors, so no click handler is needed; while
    // no such action is found, the button stays insensitive.
    connect_.set_action_name(selectInputsAction);
}

// The replay section is disabled while the waiting screen or a clip holds the picture.
void ProgramMonitor::refresh() {
    const EngineStatus& status = program_.status().get();
    connect_.set_visible(!status.running);
    // All three must be unset: a clip that is still being prepared disables the section as well.
    replay_.set_sensitive(!status.pregame && !status.clips.visualSlot &&
                          !status.clips.preparingVisual);
}

}  // namespace quelvo
