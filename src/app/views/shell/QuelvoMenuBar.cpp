/*
 * Builds the menu bar's skeleton once, with empty sections, and fills it later from the rules
 * given to attach(). One table ties each command to its action name and accelerator, and the
 * action setup, the lookups and the item names read it. From attach() on, each change the rules
 * report runs refresh(), which sets the enabled states and has fill() rebuild just the sections
 * whose titles or visibility differ from the states shown last.
 */
#include "views/shell/QuelvoMenuBar.hpp"

#include <string>

namespace quelvo {

namespace {

// An item names an application action of its own, or the main window's action that its other
// controls name too.
struct CommandBinding {
    MenuCommand command;
    const char* action;
    const char* accelerator;
    bool window = false;

    // The prefix picks the action group GTK searches: showRecordings gives "app.show-recordings",
    // while settings, with `window` set, gives "win." and the name the broadcast action has.
    std::string detailedName() const { return std::string(window ? "win." : "app.") + action; }
};

const CommandBinding bindings[] = {
    {MenuCommand::about, "about", nullptr},
    {MenuCommand::checkForUpdates, "check-updates", nullptr},
    {MenuCommand::installUpdate, "install-update", nullptr},
    {MenuCommand::settings, BroadcastActions::nameOf(BroadcastAction::settings), "<Control>comma",
     true},
    {MenuCommand::help, "help", nullptr},
    {MenuCommand::firstRun, "first-run", nullptr},
    {MenuCommand::reportProblem, BroadcastActions::nameOf(BroadcastAction::reportProblem), nullptr,
     true},
    {MenuCommand::problemReportStatus, "problem-report-status", nullptr},
    {MenuCommand::saveDiagnostics, "save-diagnostics", nullptr},
    {MenuCommand::toggleScorekeeper, BroadcastActions::nameOf(BroadcastAction::toggleScorekeeper),
     "<Shift><Control>s", true},
    {MenuCommand::showRecordings, "show-recordings", "<Shift><Control>r"},
};

const CommandBinding& bindingOf(MenuCommand command) {
    for (const CommandBinding& binding : bindings) {
        if (binding.command == command) return binding;
    }
    // A reference has to be returned, so a command without a row would resolve to the first one,
    // about. Each command the constructor puts in a section has its row.
    return bindings[0];
}

Glib::RefPtr<Gio::Menu> submenu(const Glib::RefPtr<Gio::Menu>& parent, const char* title) {
    auto menu = Gio::Menu::create();
    parent->append_submenu(title, menu);
    return menu;
}

}  // namespace

// There is no application menu on Linux: its items lead the first menu.
QuelvoMenuBar::QuelvoMenuBar(Gtk::Application& application) {
    addActions(application);
    auto first = submenu(bar_, "Zorvanta Quelvo");
    addSection(first,
               {MenuCommand::about, MenuCommand::checkForUpdates, MenuCommand::installUpdate});
    addSection(first, {MenuCommand::settings});
    auto quit = Gio::Menu::create();
    quit->append("Quit Zorvanta Quelvo", "app.quit");
    first->append_section(quit);

    auto quelvo = submenu(bar_, "Quelvo");
    addSection(quelvo, {MenuCommand::toggleScorekeeper});
    quelvo->append_submenu("Broadcast", broadcast_.menu());
    addSection(quelvo, {MenuCommand::showRecordings});

    addSection(submenu(bar_, "Help"),
               {MenuCommand::help, MenuCommand::firstRun, MenuCommand::reportProblem,
                MenuCommand::problemReportStatus, MenuCommand::saveDiagnostics});
}

// A sigc::connection does not disconnect when it is destroyed, and the watchers capture this
// object, so they are cut by hand.
QuelvoMenuBar::~QuelvoMenuBar() {
    for (sigc::connection& connection : watching_) connection.disconnect();
}

void QuelvoMenuBar::addActions(Gtk::Application& application) {
    for (const CommandBinding& binding : bindings) {
        if (binding.accelerator) {
            application.set_accel_for_action(binding.detailedName(), binding.accelerator);
        }
        // The main window supplies these actions itself. Their accelerator is set above, before
        // the skip, since it goes by name and needs no action object here.
        if (binding.window) continue;
        auto action = Gio::SimpleAction::create(binding.action);
        // Disabled until refresh() has rules to ask, so neither an accelerator nor an item can
        // fire a command before attach().
        action->set_enabled(false);
        action->signal_activate().connect([this, command = binding.command](const auto&) {
            if (commands_) commands_->perform(command);
        });
        application.add_action(action);
        actions_[binding.command] = action;
    }
}

QuelvoMenuBar::Section& QuelvoMenuBar::addSection(const Glib::RefPtr<Gio::Menu>& parent,
                                                  std::vector<MenuCommand> commands) {
    Section& section = sections_.emplace_back(Section{Gio::Menu::create(), std::move(commands)});
    parent->append_section(section.menu);
    return section;
}

void QuelvoMenuBar::attach(std::unique_ptr<MenuCommands> commands) {
    // The old watchers go before the rules they watch are replaced. Clearing the shown states then
    // makes refresh() compare against blank ones instead of those of the earlier rules.
    for (sigc::connection& connection : watching_) connection.disconnect();
    commands_ = std::move(commands);
    watching_ = commands_->watch([this] { refresh(); });
    shownStates_.clear();
    refresh();
}

// Accelerators fire with no menu open, so the enabled states follow every change at once.
void QuelvoMenuBar::refresh() {
    for (Section& section : sections_) {
        bool changed = false;
        for (MenuCommand command : section.commands) {
            const MenuItemState state = commands_->state(command);
            // Commands bound to a window action have no entry here; their enabled state is not set
            // by this class.
            if (const auto action = actions_.find(command); action != actions_.end()) {
                action->second->set_enabled(state.shown && state.enabled);
            }
            auto& shown = shownStates_[command];
            // A change of the enabled state alone needs no rebuild, because GTK follows the
            // action's own state for that.
            if (shown.title != state.title || shown.shown != state.shown) changed = true;
            shown = state;
        }
        if (changed) fill(section);
    }
    broadcast_.show(commands_->broadcastItems());
}

// Reads the states refresh() has just stored for the whole section, so it must run after that
// loop. A section with no shown item stays in the menu, empty.
void QuelvoMenuBar::fill(Section& section) {
    section.menu->remove_all();
    for (MenuCommand command : section.commands) {
        const MenuItemState& state = shownStates_[command];
        if (state.shown) {
            section.menu->append(state.title, bindingOf(command).detailedName());
        }
    }
}

}  // namespace quelvo
