/*
 * Builds the form for one team and keeps three things in step: the widgets, the profile behind the
 * team_ binding and the saved teams of library_. Typed text, colours and the logo go through
 * edit(), which sets the whole profile again, while picking a saved team replaces it outright.
 * showTeam() carries the profile back into the widgets. Setting text or a selection in code fires
 * the same signals as the user does, so showing_ is raised meanwhile and those handlers then do
 * nothing.
 */
#include "newbroadcast/BroadcastTeamEditor.hpp"

#include <algorithm>
#include <exception>
#include <tuple>

#include "base/Text.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "newbroadcast/SheetParts.hpp"
#include "window/Accessibility.hpp"
#include "window/QuelvoScoreboardColorSetting.hpp"

namespace quelvo {

namespace {

// Alpha is fixed at 1, in keeping with the colour buttons, whose alpha control is switched off.
Gdk::RGBA rgbaOf(const std::string& text) {
    const SrgbColor colour = ScoreboardColors::color(text);
    Gdk::RGBA rgba;
    rgba.set_rgba(colour.red, colour.green, colour.blue, 1);
    return rgba;
}

}  // namespace

BroadcastTeamEditor::BroadcastTeamEditor(const std::string& title,
                                         ViewBinding<LocalTeamProfile> team,
                                         LocalTeamLibrary& library, FileChooser* chooser)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      team_(std::move(team)),
      library_(library),
      chooser_(chooser) {
    set_hexpand(true);
    set_valign(Gtk::Align::START);
    Accessibility::label(*this, title);
    append(SheetParts::text(title, {"quelvo-headline"}));
    name_.set_placeholder_text("Team / host name");
    Accessibility::label(name_, title + " name");
    name_.signal_changed().connect([this] {
        // set_text() in showTeam() lands here too; without this test it would write back into the
        // profile being shown.
        if (showing_) return;
        edit([&](LocalTeamProfile& t) { t.name = name_.get_text(); });
        // The name decides whether the save button can be pressed, so the view is refreshed after
        // each change of it.
        showTeam();
    });
    append(name_);
    mascot_.set_placeholder_text("Mascot (optional)");
    Accessibility::label(mascot_, title + " mascot");
    mascot_.signal_changed().connect([this] {
        if (!showing_) edit([&](LocalTeamProfile& t) { t.mascot = mascot_.get_text(); });
    });
    append(mascot_);

    auto& colours = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    for (auto [well, name, primary] :
         {std::tuple{&primary_, "Primary", true}, std::tuple{&secondary_, "Secondary", false}}) {
        well->set_use_alpha(false);
        Accessibility::label(*well, title + " " + name);
        colours.append(SheetParts::text(name, {}));
        // GTK sends this signal when the user chooses a colour and not for set_rgba(), so showing_
        // is not consulted. The init-captures give each handler its own copies, because the loop's
        // bindings end with each pass.
        well->signal_color_set().connect([this, well = well, primary = primary] {
            const std::optional<std::string> hex =
                QuelvoScoreboardColorSetting::hexOf(well->get_rgba());
            // A colour without a hex form leaves the profile as it was.
            if (!hex) return;
            edit([&](LocalTeamProfile& t) { (primary ? t.primary : t.secondary) = *hex; });
        });
        colours.append(*well);
    }
    logo_.set_size_request(48, 48);
    logo_.set_can_shrink(true);
    colours.append(logo_);
    auto& chooseLogo = *Gtk::make_managed<Gtk::Button>("Choose logo\u2026");
    Accessibility::label(chooseLogo, "Choose " + title + " logo");
    chooseLogo.signal_clicked().connect([this] { this->chooseLogo(); });
    colours.append(chooseLogo);
    append(colours);

    auto& library_row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    Accessibility::label(saved_, title + " saved teams");
    saved_.set_hexpand(true);
    saved_.property_selected().signal_changed().connect([this] {
        if (!showing_) pick(saved_.get_selected());
    });
    library_row.append(saved_);
    save_.signal_clicked().connect([this] { save(); });
    library_row.append(save_);
    append(library_row);
    message_.add_css_class("quelvo-caption-1");
    message_.add_css_class("quelvo-secondary");
    error_.add_css_class("quelvo-caption-1");
    error_.add_css_class("quelvo-attention");
    error_.set_wrap(true);
    error_.set_xalign(0);
    append(message_);
    append(error_);
    // Connecting through sigc::mem_fun lets sigc++ drop the connection when this widget is
    // destroyed, which a lambda capturing this would not do.
    library.changed.connect(sigc::mem_fun(*this, &BroadcastTeamEditor::refreshSaved));
    refreshSaved();
    showTeam();
}

// Works on a copy and sets it whole, so a change that throws leaves the bound profile untouched.
void BroadcastTeamEditor::edit(const std::function<void(LocalTeamProfile&)>& change) {
    LocalTeamProfile team = team_.get();
    change(team);
    team_.set(std::move(team));
}

void BroadcastTeamEditor::chooseLogo() {
    if (!chooser_) return;
    chooser_->chooseFile({"Choose a PNG or JPEG logo", {"image/png", "image/jpeg"}, false, ""},
                         [this](std::optional<std::filesystem::path> file) {
                             if (file) importLogo(*file);
                         });
}

// The import runs before edit(), so a file that fails to import leaves the present logo in place
// and shows the error instead.
void BroadcastTeamEditor::importLogo(const std::filesystem::path& file) {
    try {
        Bytes logo = LocalTeamLibrary::importLogo(file);
        edit([&](LocalTeamProfile& t) { t.logo = std::move(logo); });
        setProblem("", "");
    } catch (const std::exception& failure) {
        setProblem(failure.what(), "");
    }
    showTeam();
}

void BroadcastTeamEditor::save() {
    try {
        library_.save(team_.get());
        setProblem("", "Saved on this Mac");
    } catch (const std::exception& failure) {
        setProblem(failure.what(), "");
    }
}

// Row n stands for teams()[n - 1]: with two saved teams, row 2 picks teams()[1] and row 3 is out
// of range. GTK's value for no selection is the largest guint, which the same range test turns
// away.
void BroadcastTeamEditor::pick(guint index) {
    // The first row is the prompt.
    if (index == 0 || index > library_.teams().size()) return;
    team_.set(library_.teams()[index - 1]);
    setProblem("", "");
    showTeam();
}

void BroadcastTeamEditor::showTeam() {
    const LocalTeamProfile team = team_.get();
    showing_ = true;
    // Setting equal text again would lose the cursor position while the user types, so the entry
    // is touched only when it differs.
    if (name_.get_text().raw() != team.name) name_.set_text(team.name);
    if (mascot_.get_text().raw() != team.mascot) mascot_.set_text(team.mascot);
    // Matched by id and not by name, so a saved team that has been renamed here still counts as
    // saved.
    const bool saved = std::any_of(library_.teams().begin(), library_.teams().end(),
                                   [&](const LocalTeamProfile& t) { return t.id == team.id; });
    save_.set_label(saved ? "Update saved team" : "Save team on this Mac");
    save_.set_sensitive(!text::trimmed(team.name).empty());
    primary_.set_rgba(rgbaOf(team.primary));
    secondary_.set_rgba(rgbaOf(team.secondary));
    if (team.logo) {
        const Bytes& logo = *team.logo;
        auto bytes = Glib::Bytes::create(logo.data(), logo.size());
        // Bytes that GDK cannot decode give an empty picture. An error leaving this method would
        // also keep showing_ raised, and later typing would be ignored.
        try {
            logo_.set_paintable(Gdk::Texture::create_from_bytes(bytes));
        } catch (const Glib::Error&) {
            logo_.set_paintable({});
        }
    } else {
        logo_.set_paintable({});
    }
    showing_ = false;
}

void BroadcastTeamEditor::refreshSaved() {
    // This has to come before showing_ is raised below, because showTeam() lowers the flag on its
    // way out.
    showTeam();
    std::vector<Glib::ustring> names{library_.teams().empty() ? "No saved teams yet"
                                                              : "Saved teams"};
    for (const LocalTeamProfile& team : library_.teams()) names.push_back(team.name);
    // A new model moves the selection, and that signal would otherwise reach pick() and could
    // replace the team being edited.
    showing_ = true;
    saved_.set_model(Gtk::StringList::create(names));
    saved_.set_selected(0);
    showing_ = false;
}

// Each call replaces both lines, so an old error disappears once a save succeeds. An empty text
// hides its label.
void BroadcastTeamEditor::setProblem(const std::string& error, const std::string& message) {
    error_.set_text(error);
    error_.set_visible(!error.empty());
    message_.set_text(message);
    message_.set_visible(!message.empty());
}

}  // namespace quelvo
