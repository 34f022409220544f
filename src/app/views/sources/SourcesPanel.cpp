/*
 * Lays out the card from its header down to the waiting-screen box and redraws it as the inputs or
 * the program change. The rows edit the selection in the shared InputSettings, and refresh()
 * compares that selection with what the program has applied. Applying goes through a named action,
 * not through a method of this class.
 */
#include "views/sources/SourcesPanel.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/SourcesPanelState.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/WidgetUpdates.hpp"
#include "views/sources/SourceRowParts.hpp"

namespace quelvo {

namespace {

// The button's child is a box of icon and text, so its accessible name is set from the same words.
void labelButton(Gtk::Button& button, const char* symbol, const std::string& text) {
    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    content.append(QuelvoSymbols::image(symbol));
    content.append(*Gtk::make_managed<Gtk::Label>(text));
    button.set_child(content);
    button.add_css_class("quelvo-button");
    Accessibility::label(button, text);
}

}  // namespace

// `inputs` and `view` are kept by reference and must outlive the panel. `program` is handed to the
// rows and watched, but not kept by the panel itself.
SourcesPanel::SourcesPanel(InputSettings& inputs, const ProgramControl& program,
                           const Glib::ustring& applyAction, WorkspaceViewState& view)
    : QuelvoCard(14),
      inputs_(inputs),
      view_(view),
      commentary_(inputs, program, AudioInputRow::Channel::commentary),
      ambient_(inputs, program, AudioInputRow::Channel::ambient) {
    append(header());
    append(applyRow(applyAction));
    pending_.set_wrap(true);
    pending_.set_xalign(0);
    pending_.add_css_class("quelvo-caption-1");
    pending_.add_css_class("quelvo-secondary");
    append(pending_);

    auto& rows = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    // Fills cameras_ before the first refresh(), which dereferences each entry. The array holds
    // three rows, so a slot's index has to be 0 to 2.
    for (CameraSlot slot : CameraSlots::allCases) {
        auto& row = cameras_[CameraSlots::index(slot)];
        row = std::make_unique<CameraSourceRow>(inputs, program, slot);
        rows.append(*row);
    }
    rows.append(commentary_);
    rows.append(ambient_);
    waiting_.set_margin_top(8);
    rows.append(waiting_);
    append(rows);

    // These are the values whose change redraws the card. A new input needs its place here as
    // well, or choosing it would leave the apply row and the pending line as they were.
    refreshOn(sigc::mem_fun(*this, &SourcesPanel::refresh), program.status(),
              program.applyingInputs(), inputs.videos(), inputs.audios(), inputs.videoID(),
              inputs.videoMode(), inputs.secondaryVideoID(), inputs.secondaryVideoMode(),
              inputs.thirdVideoID(), inputs.thirdVideoMode(), inputs.audioID(), inputs.ambientID());
    refresh();
}

Gtk::Box& SourcesPanel::header() {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& title = sectionTitle("SOURCES");
    title.set_hexpand(true);
    labelButton(nearby_, "wifi", "Nearby Cameras");
    // Only raises a flag in the shared view state; the panel opens nothing itself.
    nearby_.signal_clicked().connect([this] { view_.showNearbyCameras.assign(true); });
    labelButton(refresh_, "arrow.clockwise", "Refresh");
    refresh_.signal_clicked().connect([this] { inputs_.refreshDevices(); });
    row.append(title);
    row.append(nearby_);
    row.append(refresh_);
    return row;
}

Gtk::Box& SourcesPanel::applyRow(const Glib::ustring& applyAction) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
    auto& state = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    state.set_hexpand(true);
    applyLabel_.add_css_class("quelvo-semibold");
    state.append(applySymbol_);
    state.append(applyLabel_);
    apply_.add_css_class("quelvo-button");
    apply_.add_css_class("primary");
    // GTK makes the button insensitive while the action is disabled or cannot be found, so
    // refresh() sets only its visibility and words.
    apply_.set_action_name(applyAction);
    row.append(state);
    row.append(apply_);
    return row;
}

void SourcesPanel::refresh() {
    const InputApplicationState application = inputs_.inputApplication();
    const SourcesPanelState::ApplyRow row = SourcesPanelState::applyRow(application);
    applyLabel_.set_text(row.label);
    QuelvoSymbols::show(applySymbol_, row.symbol);
    SourceRowParts::showTone(applyLabel_, row.tone);
    SourceRowParts::showTone(applySymbol_, row.tone);
    // Without a title there is nothing to offer, so the button hides and its old words stay
    // unseen.
    apply_.set_visible(row.buttonTitle.has_value());
    if (row.buttonTitle) {
        WidgetUpdates::label(apply_, *row.buttonTitle);
        Accessibility::label(apply_, *row.buttonTitle);
    }
    // A selection that differs from the applied inputs is pending only while the program runs.
    // With camera A applied and B chosen the line shows; once the program stops, it hides although
    // the two still differ.
    const bool pending = application.running && application.selected != application.applied;
    pending_.set_visible(pending);
    if (pending) pending_.set_text(application.changedNames() + SourcesPanelState::pendingSuffix);
    // The rows are redrawn from here too, so one watched change brings the whole card up to date.
    for (auto& camera : cameras_) camera->refresh();
    commentary_.refresh();
    ambient_.refresh();
}

}  // namespace quelvo
