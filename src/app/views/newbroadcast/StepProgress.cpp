/*
 * Builds the row of step buttons once and afterwards only updates it: the constructor lays out a
 * button for each step, and refresh() reads every step's state and symbol back from the flow. A
 * press does not change the row itself; it asks the flow to move, and the row follows through the
 * flow's changed signal.
 */
#include "views/newbroadcast/StepProgress.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

Gtk::Box& spacer() {
    auto& space = *Gtk::make_managed<Gtk::Box>();
    space.set_hexpand(true);
    space.set_size_request(6, -1);
    return space;
}

}  // namespace

StepProgress::StepProgress(NewBroadcastFlow& flow)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), flow_(flow) {
    for (BroadcastSetupDraft::Step step : BroadcastSetupDraft::allSteps) {
        const auto index = static_cast<std::size_t>(step);
        // The step's enum value indexes both arrays, so it must stay within 0 to 3.
        Gtk::Button& button = buttons_[index];
        button.add_css_class("flat");
        auto& label = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
        label.append(icons_[index]);
        label.append(SheetParts::text(std::string(title(step)), {"quelvo-callout"}));
        button.set_child(label);
        Accessibility::label(button, std::string(title(step)));
        button.signal_clicked().connect([&flow, step] { flow.goToStep(step); });
        // The first step has nothing before it; each later one follows a chevron between two
        // spacers that share the spare width.
        if (index > 0) {
            append(spacer());
            auto& chevron = *Gtk::make_managed<Gtk::Image>();
            QuelvoSymbols::show(chevron, "chevron.right");
            chevron.add_css_class("quelvo-secondary");
            append(chevron);
            append(spacer());
        }
        append(button);
    }
    flow.changed.connect(sigc::mem_fun(*this, &StepProgress::refresh));
    refresh();
}

void StepProgress::refresh() {
    for (BroadcastSetupDraft::Step step : BroadcastSetupDraft::allSteps) {
        const auto index = static_cast<std::size_t>(step);
        const NewBroadcastFlow::StepState state = flow_.stepState(step);
        QuelvoSymbols::show(icons_[index], flow_.stepSymbol(step));
        buttons_[index].set_sensitive(state != NewBroadcastFlow::StepState::later);
        // Both classes come off first: refresh runs again and again, and a step that stops being
        // current would otherwise carry the two at once.
        buttons_[index].remove_css_class("quelvo-action");
        buttons_[index].remove_css_class("quelvo-secondary");
        buttons_[index].add_css_class(
            state == NewBroadcastFlow::StepState::current ? "quelvo-action" : "quelvo-secondary");
        Accessibility::selected(buttons_[index], state == NewBroadcastFlow::StepState::current);
    }
}

}  // namespace quelvo
