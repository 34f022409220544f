#include "model/MenuCommands.hpp"

#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "model/HealthAttribution.hpp"
#include "model/OutputState.hpp"
#include "model/ProgramState.hpp"
#include "model/QuelvoLinks.hpp"
#include "model/QuelvoModel.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

MenuCommands::MenuCommands(QuelvoModel& model, const Published<bool>& scorekeeperShown,
                           UpdaterCommands* updater, YouTubeLifecycle* youtube)
    : model_(model), scorekeeperShown_(scorekeeperShown), updater_(updater), youtube_(youtube) {}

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
            return {"Install Update & Restart", updater.restartPending, !busy};
        case MenuCommand::settings:
            return {"Settings\u2026"};
        case MenuCommand::help:
            return {"Zorvanta Quelvo Help", true, QuelvoLinks(model_.info()).help().has_value()};
        case MenuCommand::firstRun:
            return {"First-run Checklist\u2026", true,
                    !busy && !broadcast.updateSessionActive().get()};
        case MenuCommand::reportProblem:
            return {"Report a Problem"};
        case MenuCommand::problemReportStatus: {
            const auto& status = model_.health().problemReportStatus().get();
            return {status.value_or(""), status.has_value(), false};
        }
        case MenuCommand::saveDiagnostics:
            return {"Save Diagnostics\u2026"};
        case MenuCommand::toggleScorekeeper:
            return {scorekeeperShown_.get() ? "Show Broadcast Controls" : "Show Scorekeeper",
                    model_.embeddedScoringEnabled(), model_.canShowScorekeeper()};
        case MenuCommand::showRecordings:
            return {"Show Recordings"};
    }
    return {};
}

bool MenuCommands::perform(MenuCommand command) {
    const MenuItemState now = state(command);
    if (!now.shown || !now.enabled) return false;
    WindowRequests& window = model_.window();
    switch (command) {
        case MenuCommand::about:
            window.show(Sheet::about);
            return true;
        case MenuCommand::settings:
            window.show(Sheet::broadcastSettings);
            return true;
        case MenuCommand::help:
            return model_.openLink(QuelvoLinks(model_.info()).help());
        case MenuCommand::firstRun:
            window.show(Sheet::firstRun);
            return true;
        case MenuCommand::reportProblem:
            model_.reportProblem();
            return true;
        case MenuCommand::saveDiagnostics:
            model_.exportDiagnostics();
            return true;
        case MenuCommand::problemReportStatus:
            return false;
        case MenuCommand::toggleScorekeeper:
            if (scorekeeperShown_.get()) {
                window.close(Sheet::scorekeeper);
            } else {
                window.show(Sheet::scorekeeper);
            }
            return true;
        case MenuCommand::showRecordings:
            model_.openRecordingFolder();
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
    return BroadcastMenuContents::items(BroadcastMenuContents::of(model_, youtube_));
}

bool MenuCommands::perform(BroadcastMenuCommand command) {
    const BroadcastMenuContents::Actions requests{
        [this] { post(BroadcastMenuRequest::reviewFiles); },
        [this] { post(BroadcastMenuRequest::stopSending); },
        [this] { post(BroadcastMenuRequest::cancel); },
        [this] { post(BroadcastMenuRequest::endYouTube); }};
    return BroadcastMenuContents::perform(command, model_, youtube_, requests);
}

void MenuCommands::post(BroadcastMenuRequest request) {
    model_.window().post(request);
}

std::vector<sigc::connection> MenuCommands::watch(const std::function<void()>& changed) const {
    const BroadcastState& b = model_.broadcast();
    const ProgramState& program = model_.programState();
    const OutputState& output = model_.outputState();
    std::vector<sigc::connection> connections;
    for (sigc::signal<void()>* signal : {&program.status().changed(),
                                         &output.publisherStatus().changed(),
                                         &program.busy().changed(),
                                         &model_.loading().gameLoading().changed(),
                                         &model_.checks().checksRunning().changed(),
                                         &model_.youtube().youtubeBusy().changed(),
                                         &output.outputStarting().changed(),
                                         &b.updateSessionActive().changed(),
                                         &model_.window().setupOpen().changed(),
                                         &scorekeeperShown_.changed(),
                                         &b.gameSession().changed(),
                                         &b.adHocSession().changed(),
                                         &b.relaySession().changed(),
                                         &b.scoringRehearsalSelected().changed(),
                                         &output.broadcastWasStarted().changed(),
                                         &model_.youtube().youtubeEndConfirmed().changed(),
                                         &model_.youtube().youtubeState().changed(),
                                         &model_.youtube().youtubeStatusChecking().changed(),
                                         &model_.youtube().youtubeCheckedAt().changed(),
                                         &model_.checks().checksPassed().changed(),
                                         &model_.checks().preflightConfirmed().changed(),
                                         &program.archiveWasStarted().changed(),
                                         &model_.health().problemReportStatus().changed()}) {
        connections.push_back(signal->connect(changed));
    }
    if (youtube_) connections.push_back(youtube_->youtubeApproval().changed().connect(changed));
    if (updater_) connections.push_back(updater_->updaterChanged().connect(changed));
    return connections;
}

}  // namespace quelvo
