/*
 * Builds one team's card and keeps three things in step: the team behind the binding, the
 * saved-team library and the widgets. Input goes through edit(), which changes a copy of the team,
 * writes it back and redraws the card. Library changes arrive at refreshSaved(), which rebuilds
 * the menu and then redraws the card too. Loading, saving and removing catch exceptions and leave
 * their outcome in message_ or error_, and refreshStatus() has to run afterwards for it to show.
 */
#include "views/newbroadcast/BroadcastTeamEditor.hpp"

#include <algorithm>
#include <exception>

#include "base/LinuxPlaces.hpp"
#include "base/Text.hpp"
#include "graphics/ScoreboardColors.hpp"
#include "model/FileChooser.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/FileDrop.hpp"
#include "views/components/QuelvoScoreboardColorSetting.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

constexpr int wellSide = 82;

// The stored colour is text without an alpha part here, so the result is given full opacity.
Gdk::RGBA rgbaOf(const std::string& text) {
    const SrgbColor colour = ScoreboardColors::color(text);
    Gdk::RGBA rgba;
    rgba.set_rgba(colour.red, colour.green, colour.blue, 1);
    return rgba;
}

// Decodes the image bytes. GDK throws for data it can't read, and the empty pointer returned then
// makes refreshLogo() show the placeholder instead.
Glib::RefPtr<Gdk::Texture> pictureOf(const Bytes& data) {
    try {
        return Gdk::Texture::create_from_bytes(Glib::Bytes::create(data.data(), data.size()));
    } catch (const Glib::Error&) {
        return {};
    }
}

}  // namespace

BroadcastTeamEditor::BroadcastTeamEditor(const std::string& title,
                                         ViewBinding<LocalTeamProfile> team,
                                         LocalTeamLibrary& library, FileChooser* chooser)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 10),
      title_(title),
      team_(std::move(team)),
      library_(library),
      chooser_(chooser) {
    add_css_class("quelvo-team-card");
    set_hexpand(true);
    set_valign(Gtk::Align::START);
    Accessibility::label(*this, title);
    append(header(title));
    name_.set_placeholder_text("Team / host name");
    Accessibility::label(name_, title + " name");
    name_.signal_changed().connect([this] {
        // refresh() fills this field too, and that emits the same signal. Without the check,
        // showing a team would write it straight back through the binding and start another
        // refresh.
        if (showing_) return;
        edit([&](LocalTeamProfile& t) { t.name = name_.get_text(); });
    });
    append(name_);
    mascot_.set_placeholder_text("Mascot (optional)");
    Accessibility::label(mascot_, title + " mascot");
    mascot_.signal_changed().connect([this] {
        if (!showing_) edit([&](LocalTeamProfile& t) { t.mascot = mascot_.get_text(); });
    });
    append(mascot_);
    append(logoLine(title));
    append(colorRow("Primary", primary_, &LocalTeamProfile::primary));
    append(colorRow("Secondary", secondary_, &LocalTeamProfile::secondary));

    auto& saveLine = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    save_.add_css_class("quelvo-button");
    save_.signal_clicked().connect([this] { save(); });
    saveLine.append(save_);
    forget_.set_icon_name(QuelvoSymbols::iconName("trash"));
    forget_.add_css_class("quelvo-button");
    forget_.add_css_class("destructive");
    Accessibility::label(forget_, "Forget saved " + title);
    forget_.signal_clicked().connect([this] { confirmRemoval(); });
    saveLine.append(forget_);
    append(saveLine);
    status_.add_css_class("quelvo-caption-1");
    status_.set_wrap(true);
    status_.set_xalign(0);
    append(status_);

    // The signal reports later changes only, so the first fill is made by hand. refreshSaved()
    // ends in refresh(), which is why the fields need no call of their own here; the status line
    // does.
    library.changed.connect(sigc::mem_fun(*this, &BroadcastTeamEditor::refreshSaved));
    refreshSaved();
    refreshStatus();
}

BroadcastTeamEditor::~BroadcastTeamEditor() = default;

Gtk::Box& BroadcastTeamEditor::header(const std::string& title) {
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& heading = SheetParts::text(title, {"quelvo-headline"});
    heading.set_hexpand(true);
    line.append(heading);
    savedMenu_.set_label("Saved teams");
    savedMenu_.set_hexpand(false);
    Accessibility::label(savedMenu_, title + " saved teams");
    savedList_.set_margin(6);
    savedPopover_.set_child(savedList_);
    savedMenu_.set_popover(savedPopover_);
    line.append(savedMenu_);
    return line;
}

// Builds the logo row. The picture and the "Drop logo" placeholder both sit in the well from the
// start, and refreshLogo() shows one of them at a time. The well is a button as well as a drop
// target, so clicking it opens the same chooser as the button beside it.
Gtk::Box& BroadcastTeamEditor::logoLine(const std::string& title) {
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    wellFace_.add_css_class("quelvo-logo-well");
    wellFace_.set_size_request(wellSide, wellSide);
    logo_.set_can_shrink(true);
    logo_.set_content_fit(Gtk::ContentFit::CONTAIN);
    logo_.set_margin(6);
    logo_.set_vexpand(true);
    wellFace_.append(logo_);
    auto& icon = *Gtk::make_managed<Gtk::Image>();
    QuelvoSymbols::show(icon, "photo.badge.plus");
    placeholder_.append(icon);
    placeholder_.append(SheetParts::text("Drop logo", {"quelvo-caption-1"}));
    placeholder_.set_valign(Gtk::Align::CENTER);
    placeholder_.set_halign(Gtk::Align::CENTER);
    placeholder_.set_vexpand(true);
    wellFace_.append(placeholder_);
    well_.set_child(wellFace_);
    well_.add_css_class("flat");
    well_.set_size_request(wellSide, wellSide);
    well_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(well_, "Choose " + title + " logo");
    well_.signal_clicked().connect([this] { chooseLogo(); });
    FileDrop::attach(
        well_, [this](bool on) { setTargeted(on); },
        [this](const Glib::ValueBase& files) { return drop(files); });
    line.append(well_);

    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    column.set_valign(Gtk::Align::CENTER);
    auto& choose = *Gtk::make_managed<Gtk::Button>("Choose logo\u2026");
    choose.add_css_class("quelvo-button");
    choose.set_halign(Gtk::Align::START);
    choose.signal_clicked().connect([this] { chooseLogo(); });
    column.append(choose);
    removeLogo_.add_css_class("quelvo-button");
    removeLogo_.set_halign(Gtk::Align::START);
    removeLogo_.signal_clicked().connect(
        [this] { edit([](LocalTeamProfile& t) { t.logo.reset(); }); });
    column.append(removeLogo_);
    logoHint_ = &SheetParts::text("PNG or JPEG\u00A0\u00B7 10 MB max",
                                  {"quelvo-caption-1", "quelvo-secondary"});
    column.append(*logoHint_);
    line.append(column);
    return line;
}

// Links one colour button to one colour of the team. The pointer to member names the field, so the
// same code serves primary and secondary. The button is captured by reference, so it must live as
// long as its handler, which the two member buttons do.
Gtk::Box& BroadcastTeamEditor::colorRow(const std::string& label, Gtk::ColorButton& well,
                                        std::string LocalTeamProfile::*colour) {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& name = SheetParts::text(label, {});
    name.set_hexpand(true);
    row.append(name);
    well.set_use_alpha(false);
    well.set_title(label);
    Accessibility::label(well, title_ + " " + label);
    // Only the operator's choice arrives here: a colour set from the team emits nothing.
    well.signal_color_set().connect([this, &well, colour] {
        const std::optional<std::string> hex = QuelvoScoreboardColorSetting::hexOf(well.get_rgba());
        // No hex text means the picked colour could not be expressed, and the team keeps the one
        // it has.
        if (hex) edit([&](LocalTeamProfile& t) { t.*colour = *hex; });
    });
    row.append(well);
    return row;
}

// The one path for changes made in the card's fields, colours and logo. The binding hands out and
// takes whole profiles, so the change is made to a copy, and fields it doesn't touch go back as
// they were read. The status line is left alone; callers that alter it call refreshStatus().
void BroadcastTeamEditor::edit(const std::function<void(LocalTeamProfile&)>& change) {
    LocalTeamProfile team = team_.get();
    change(team);
    team_.set(std::move(team));
    refresh();
}

void BroadcastTeamEditor::chooseLogo() {
    // The chooser is optional. Without one a click does nothing, while dropping a file still
    // works.
    if (!chooser_) return;
    chooser_->chooseFile({"Choose a PNG or JPEG logo", {"image/png", "image/jpeg"}, false, ""},
                         [this](FileChoice file) {
                             // A choice that holds no file and has not failed falls through both
                             // branches, so the logo and the status stay as they were.
                             if (file) {
                                 load(*file);
                             } else if (file.failed()) {
                                 error_ = chooserFailedText;
                                 refreshStatus();
                             }
                         });
}

// Both the chooser and a drop end here. The import comes first and may throw, in which case edit()
// is never reached and the team keeps its previous logo. The old message and error are cleared
// only once the new logo is in place.
void BroadcastTeamEditor::load(const std::filesystem::path& file) {
    try {
        Bytes logo = LocalTeamLibrary::importLogo(file);
        edit([&](LocalTeamProfile& t) { t.logo = std::move(logo); });
        message_.reset();
        error_.reset();
    } catch (const std::exception& failure) {
        error_ = failure.what();
    }
    refreshStatus();
}

bool BroadcastTeamEditor::drop(const Glib::ValueBase& files) {
    const Glib::RefPtr<Gio::File> first = FileDrop::firstFile(files);
    // Returning false refuses the drop. Past this point the drop counts as taken even if the
    // import fails, because load() then puts the reason in the status line.
    if (!FileDrop::isLocal(first)) return false;
    load(first->get_path());
    return true;
}

void BroadcastTeamEditor::save() {
    try {
        library_.save(team_.get());
        // Reached only if the library did not throw, so the text can't claim a save that failed.
        message_ = savedText;
        error_.reset();
    } catch (const std::exception& failure) {
        error_ = failure.what();
    }
    refresh();
    refreshStatus();
}

// Removal takes two steps: this opens the dialog, and its answer calls remove() only when
// confirmed. A new request replaces the dialog of an earlier one.
void BroadcastTeamEditor::confirmRemoval() {
    removal_ = std::make_unique<ConfirmationDialog>(
        BroadcastConfirmation{"Remove this team from saved teams?",
                              "This broadcast's current branding will be kept.",
                              "Remove saved team", "Cancel", true},
        [this](bool confirmed) {
            // The dialog is hidden, not destroyed, because this callback belongs to it; resetting
            // removal_ here would delete the lambda while it is still running.
            removal_->hide();
            if (confirmed) remove();
        });
    // A card that is not inside a window has no parent to offer, and the dialog then opens on its
    // own.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
        removal_->set_transient_for(*window);
    }
    removal_->present();
}

// Removes the library entry with the team's id and leaves the bound team untouched, so the
// broadcast keeps its name, colours and logo. The refresh afterwards hides the forget button,
// since saved() no longer finds the id.
void BroadcastTeamEditor::remove() {
    try {
        library_.remove(team_.get().id);
        message_.reset();
    } catch (const std::exception& failure) {
        error_ = failure.what();
    }
    refresh();
    refreshStatus();
}

// Replaces the whole team, id included. saved() then matches the library entry, so a later save is
// offered as an update of that entry. Messages about the previous team are dropped.
void BroadcastTeamEditor::pick(const LocalTeamProfile& saved) {
    savedPopover_.popdown();
    team_.set(saved);
    message_.reset();
    error_.reset();
    refresh();
    refreshStatus();
}

void BroadcastTeamEditor::setTargeted(bool on) {
    targeted_ = on;
    if (on) {
        wellFace_.add_css_class("targeted");
    } else {
        wellFace_.remove_css_class("targeted");
    }
}

// Compares ids, not names: a renamed team still counts as saved, and a new team that shares a
// saved one's name does not.
bool BroadcastTeamEditor::saved() const {
    const Uuid id = team_.get().id;
    return std::any_of(library_.teams().begin(), library_.teams().end(),
                       [&](const LocalTeamProfile& t) { return t.id == id; });
}

// Copies the bound team into the widgets. It also runs after each keystroke, by way of edit().
void BroadcastTeamEditor::refresh() {
    const LocalTeamProfile team = team_.get();
    showing_ = true;
    // Setting an entry's text moves its cursor, so text that already matches is left alone;
    // otherwise typing in the middle of a name would lose its place.
    if (name_.get_text().raw() != team.name) name_.set_text(team.name);
    if (mascot_.get_text().raw() != team.mascot) mascot_.set_text(team.mascot);
    showing_ = false;
    const bool isSaved = saved();
    save_.set_label(isSaved ? "Update saved team" : "Save team on " + linuxPlaces::thisComputer);
    // A name made only of blanks counts as empty and can't be saved.
    save_.set_sensitive(!text::trimmed(team.name).empty());
    forget_.set_visible(isSaved);
    primary_.set_rgba(rgbaOf(team.primary));
    secondary_.set_rgba(rgbaOf(team.secondary));
    refreshLogo(team);
}

// Handles three cases. Without data the placeholder shows and the remove button is hidden; data
// that decodes shows the picture and the button; data that doesn't decode shows the placeholder,
// yet keeps the button so it can still be removed.
void BroadcastTeamEditor::refreshLogo(const LocalTeamProfile& team) {
    const Glib::RefPtr<Gdk::Texture> picture = team.logo ? pictureOf(*team.logo) : nullptr;
    logo_.set_paintable(picture);
    logo_.set_visible(bool(picture));
    placeholder_.set_visible(!picture);
    removeLogo_.set_visible(team.logo.has_value());
}

void BroadcastTeamEditor::refreshSaved() {
    while (Gtk::Widget* child = savedList_.get_first_child()) savedList_.remove(*child);
    if (library_.teams().empty()) {
        savedList_.append(SheetParts::text("No saved teams yet", {"quelvo-secondary"}));
    }
    for (const LocalTeamProfile& team : library_.teams()) {
        auto& choice = *Gtk::make_managed<Gtk::Button>(team.name);
        choice.add_css_class("flat");
        // Captures a copy of the team, since a reference into the library's list could dangle once
        // that list changes.
        choice.signal_clicked().connect([this, team] { pick(team); });
        savedList_.append(choice);
    }
    // Whether the team counts as saved depends on the library, so the button texts and visibility
    // are brought up to date as well.
    refresh();
}

// An error takes precedence over a message, and with neither the line is hidden. Both style
// classes are removed first, so a former error's colour doesn't stay on a later message.
void BroadcastTeamEditor::refreshStatus() {
    status_.remove_css_class("quelvo-attention");
    status_.remove_css_class("quelvo-secondary");
    status_.add_css_class(error_ ? "quelvo-attention" : "quelvo-secondary");
    const std::optional<std::string>& shown = error_ ? error_ : message_;
    status_.set_text(shown.value_or(""));
    status_.set_visible(shown.has_value());
}

}  // namespace quelvo
