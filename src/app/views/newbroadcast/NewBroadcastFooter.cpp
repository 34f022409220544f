/*
 * Drives the flow backward and forward from two buttons and redraws both from the flow each time
 * it announces a change. The buttons keep no state of their own: clicks go to the flow, and
 * refresh reads the result back. The flow must outlive the footer.
 */
#include "views/newbroadcast/NewBroadcastFooter.hpp"

#include "views/components/Accessibility.hpp"

namespace quelvo {

NewBroadcastFooter::NewBroadcastFooter(NewBroadcastFlow& flow)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 10), flow_(flow) {
    set_size_request(-1, 34);
    set_margin_top(14);
    back_.add_css_class("quelvo-button");
    back_.signal_clicked().connect([&flow] { flow.back(); });
    append(back_);
    // The expanding empty box takes the spare width and pushes the forward button to the far end.
    auto& space = *Gtk::make_managed<Gtk::Box>();
    space.set_hexpand(true);
    append(space);
    forward_.add_css_class("quelvo-button");
    forward_.add_css_class("primary");
    forward_.signal_clicked().connect([&flow] { flow.forward(); });
    append(forward_);
    flow.changed.connect(sigc::mem_fun(*this, &NewBroadcastFooter::refresh));
    refresh();
}

void NewBroadcastFooter::refresh() {
    back_.set_visible(flow_.backShown());
    back_.set_sensitive(flow_.backEnabled());
    const std::optional<std::string> title = flow_.forwardTitle();
    // Without a title the button is hidden and keeps its last label unseen.
    forward_.set_visible(title.has_value());
    if (title) {
        forward_.set_label(*title);
        Accessibility::label(forward_, *title);
    }
    forward_.set_sensitive(flow_.forwardEnabled());
}

}  // namespace quelvo
