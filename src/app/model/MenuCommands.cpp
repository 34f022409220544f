/*
 * Derives the title, visibility and availability of each menu command from the model, the updater
 * and the shared broadcast actions, and hands a chosen command to the part that does the work.
 * Item states are not stored: state() reads the current values at each call, and perform() asks
 * state() before it acts, so menu and accelerators follow one rule. Settings, problem reports and
 * the scorekeeper switch take both their rule and their action from the broadcast actions. watch()
 * tells the menu bar when to ask again.
 */
#include "model/MenuCommands.hpp"

#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/DesktopOpening.hpp"
#include "model/HealthAttribution.hpp"
#include "model/QuelvoLinks.hpp"
#include "model/QuelvoModel.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// References to the model and the flag and a plain pointer to the updater are kept, so all three
// must outlive this object.
MenuCommands::MenuCommands(QuelvoModel& model, const Published<bool>& scorekeeperShown,
                           UpdaterCommands* updater, YouTubeLifecycle* youtube)
    : model_(model),
      scorekeeperShown_(scorekeeperShown),
      broadcast_(model, youtube, scorekeeperShown),
      updater_(updater) {}

// perform() calls through updater_ without a null check, so a default UpdaterState must leave both
// update items unavailable.
UpdaterState MenuCommands::updaterState() const {
    return updater_ ? updater_->updaterState() : UpdaterState{};
}

MenuItemState MenuCommands::state(MenuCommand command) const {
    const BroadcastState& broadcast = model_.broadcast();
    const bool busy = UpdateSafety::of(model_).any();
    const UpdaterState updater = updaterState();
    switch (command) {
        case MenuCommand::about:
            return {"About Zorvanta Quelvo"};
        case MenuCommand::checkForUpdates:
            return {"Check for Updates\u2026", true,
                    updater.configured && !busy && !broadcast.updateSessionActive().get()};
        case MenuCommand::installUpdate:
            // Hidden until a restart is pending; once shown, it stays disabled for as long as the
            // model is busy.
            return {"Install Update & Restart", updater.restartPending, !busy};
        case MenuCommand::settings:
            return {"Settings\u2026", true, broadcast_.enabled(BroadcastAction::settings)};
        case MenuCommand::help:
            return {"Zorvanta Quelvo Help", true, QuelvoLinks(model_.info()).help().has_value()};
        case MenuCommand::firstRun:
            return {"First-run Checklist\u2026", true,
                    !busy && !broadcast.updateSessionActive().get()};
        case MenuCommand::reportProblem:
            return {"Report a Problem", true, broadcast_.enabled(BroadcastAction::reportProblem)};
        case MenuCommand::problemReportStatus: {
            const auto& status = model_.health().problemReportStatus().get();
            // A report status is shown as plain text; being disabled, it is turned away at the top
            // of perform().
            return {status.value_or(""), status.has_value(), false};
        }
        case MenuCommand::saveDiagnostics:
            return {"Save Diagnostics\u2026"};
        case MenuCommand::toggleScorekeeper:
            // The title names what choosing the item leads to, so it is the opposite of what the
            // window shows now.
            return {scorekeeperShown_.get() ? "Show Broadcast Controls" : "Show Scorekeeper",
                    model_.features().embeddedScoring,
                    broadcast_.enabled(BroadcastAction::toggleScorekeeper)};
        case MenuCommand::showRecordings:
            return {"Show Recordings"};
    }
    return {};
}

bool MenuCommands::perform(MenuCommand command) {
    const MenuItemState now = state(command);
    // Both flags count, because an item can be hidden yet enabled: with no restart pending and
    // nothing busy, installUpdate has shown false and enabled true.
    if (!now.shown || !now.enabled) return false;
    WindowRequests& window = model_.window();
    switch (command) {
        case MenuCommand::about:
            window.show(Sheet::about);
            return true;
        case MenuCommand::settings:
            return broadcast_.perform(BroadcastAction::settings);
        case MenuCommand::help:
            // The result is that of opening the link, so the command can pass the check above and
            // still answer false.
            return model_.desktop().openLink(QuelvoLinks(model_.info()).help());
        case MenuCommand::firstRun:
            window.show(Sheet::firstRun);
            return true;
        case MenuCommand::reportProblem:
            return broadcast_.perform(BroadcastAction::reportProblem);
        case MenuCommand::saveDiagnostics:
            model_.diagnostics().exportReport();
            return true;
        case MenuCommand::problemReportStatus:
            return false;
        case MenuCommand::toggleScorekeeper:
            return broadcast_.perform(BroadcastAction::toggleScorekeeper);
        case MenuCommand::showRecordings:
            model_.desktop().openRecordingFolder();
            return true;
        case MenuCommand::checkForUpdates:
            updater_->check();
            return true;
        case MenuCommand::installUpdate:
            updater_->installWhenIdle();
            return true;
    }
    return false;
}

std::vector<BroadcastMenuItem> MenuCommands::broadcastItems() const {
    return BroadcastMenuContents::items(broadcast_.situation());
}

// The connections belong to the caller, who must disconnect them before anything `changed`
// captures goes away.
std::vector<sigc::connection> MenuCommands::watch(const std::function<void()>& changed) const {
    std::vector<sigc::connection> connections = broadcast_.watch(changed);
    if (updater_) connections.push_back(updater_->updaterChanged().connect(changed));
    return connections;
}

}  // namespace quelvo
