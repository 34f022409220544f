#include "model/BroadcastMenuContents.hpp"

#include <algorithm>

#include "model/BroadcastState.hpp"
#include "model/HealthAttribution.hpp"
#include "model/OutputControl.hpp"
#include "model/OutputState.hpp"
#include "model/PreflightChecks.hpp"
#include "model/ProgramState.hpp"
#include "model/QuelvoModel.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "model/YouTubeControl.hpp"
#include "model/YouTubeLifecycle.hpp"

namespace quelvo {

namespace {

using Command = BroadcastMenuCommand;
using Item = BroadcastMenuItem;

Item command(Command c, std::string title, bool enabled) {
    return {Item::Kind::command, c, std::move(title), enabled, false};
}

Item divider() {
    return {Item::Kind::divider, std::nullopt, "", false, false};
}

void appendYouTubeControl(std::vector<Item>& items, const BroadcastMenuContents::Snapshot& s) {
    if (!s.supportsYouTubeControl) return;
    items.push_back(divider());
    items.push_back(command(Command::connectYouTube, s.youtubeConnectionTitle,
                            !s.youtubeBusy && !s.youtubeApproved));
    items.push_back(command(Command::refreshYouTube, "Refresh YouTube status",
                            s.hasYouTubeClient && !s.youtubeBusy && !s.youtubeStatusChecking));
    items.push_back(command(Command::disconnectYouTube, "Disconnect YouTube control",
                            s.hasYouTubeClient && !s.youtubeBusy && s.publisherIdle));
}

void appendEnding(std::vector<Item>& items, const BroadcastMenuContents::Snapshot& s) {
    if (!s.broadcastWasStarted || s.youtubeEndConfirmed) return;
    if (s.verifiedLifecycle) {
        items.push_back(command(Command::endYouTube, "End YouTube stream\u2026",
                                !s.checklistBusy && s.canEndYouTube));
        items.push_back(command(Command::finishManually, "Finish manually in YouTube Studio\u2026",
                                !s.checklistBusy));
    } else {
        items.push_back(
            command(Command::finishManually, "Finish manually\u2026", !s.checklistBusy));
    }
}

void appendSending(std::vector<Item>& items, const BroadcastMenuContents::Snapshot& s) {
    if (s.localOnly) return;
    items.push_back(command(Command::runChecks, "Run checks again",
                            s.loaded && s.publisherIdle && !s.checklistBusy));
    if (s.sendingPaused) {
        items.push_back(command(Command::resumeSending, "Resume sending\u2026",
                                !s.checklistBusy && !s.publishBlocked));
    }
    items.push_back(command(Command::stopSending, "Stop sending only\u2026",
                            !s.publisherIdle && !s.outputStarting));
}

}  // namespace

BroadcastMenuContents::Snapshot BroadcastMenuContents::of(const QuelvoModel& model,
                                                          const YouTubeLifecycle* lifecycle) {
    const BroadcastState& b = model.broadcast();
    const ProgramState& program = model.programState();
    const OutputState& output = model.outputState();
    const YouTubeControl& youtube = model.youtube();
    const auto& state = youtube.youtubeState().get();
    const auto& adHoc = b.adHocSession().get();
    Snapshot s;
    s.problemReportStatus = model.health().problemReportStatus().get();
    s.commandsLocked = b.updateSessionActive().get() && !UpdateSafety::of(model).any();
    s.hasWatchURL = b.watchURL().has_value();
    s.hasAdHoc = adHoc.has_value();
    s.offlineSample = adHoc && adHoc->isDemo();
    s.localOnly = b.isLocalOnly();
    s.isNFHS = b.isNFHS();
    s.supportsYouTubeControl = youtube.supportsYouTubeControl();
    if (lifecycle) s.youtubeConnectionTitle = lifecycle->youtubeConnectionTitle();
    s.youtubeBusy = youtube.youtubeBusy().get();
    s.youtubeApproved = state && state->approved;
    s.hasYouTubeClient = youtube.hasClient();
    s.youtubeStatusChecking = youtube.youtubeStatusChecking().get();
    s.publisherIdle = output.publisherStatus()->state == "idle";
    s.broadcastWasStarted = output.broadcastWasStarted().get();
    s.youtubeEndConfirmed = youtube.youtubeEndConfirmed().get();
    s.verifiedLifecycle = youtube.usesVerifiedYouTubeLifecycle();
    s.canEndYouTube = youtube.canEndYouTube();
    s.checklistBusy = model.checklistBusy();
    s.engineRunning = program.status()->running;
    s.engineRecording = program.status()->recording;
    s.engineFinalizing = program.status()->finalizing;
    s.busy = program.busy().get();
    s.loaded = b.hasLoadedSession();
    s.sendingPaused = model.checks().sendingPaused();
    s.publishBlocked = model.checks().publishBlocker().has_value();
    s.outputStarting = output.outputStarting().get();
    return s;
}

std::vector<BroadcastMenuItem> BroadcastMenuContents::items(const Snapshot& s) {
    std::vector<Item> items{command(Command::reportProblem, "Report a problem", true)};
    if (s.problemReportStatus) {
        items.push_back({Item::Kind::line, std::nullopt, *s.problemReportStatus, false, false});
    }
    items.push_back(divider());
    const std::size_t first = items.size();
    items.push_back(command(Command::settings, "Broadcast settings\u2026", true));
    items.push_back(command(Command::reviewFiles, "Review files\u2026", true));
    items.push_back(command(Command::watchPage, "Watch Page", s.hasWatchURL && !s.offlineSample));
    if (!s.localOnly) {
        items.push_back(command(
            Command::providerConsole,
            std::string(s.isNFHS ? "NFHS Console" : "YouTube Studio") + " \u00B7 manual controls",
            s.hasWatchURL || s.hasAdHoc));
    }
    appendYouTubeControl(items, s);
    items.push_back(divider());
    appendEnding(items, s);
    items.push_back(command(Command::record,
                            s.engineRecording ? "Stop local recording" : "Start local recording",
                            s.engineRunning && !s.engineFinalizing && !s.busy));
    appendSending(items, s);
    const bool programFree = !s.checklistBusy && s.publisherIdle;
    items.push_back(s.engineRunning ? command(Command::stopProgram, "Stop program & save recording",
                                              programFree)
                                    : command(Command::startProgram, "Start program", programFree));
    items.push_back(divider());
    Item cancel = command(Command::cancelBroadcast, "Cancel & reset broadcast\u2026",
                          s.loaded && !s.checklistBusy);
    cancel.destructive = true;
    items.push_back(std::move(cancel));
    if (s.commandsLocked) {
        for (std::size_t i = first; i < items.size(); ++i) items[i].enabled = false;
    }
    return items;
}

bool BroadcastMenuContents::perform(BroadcastMenuCommand c, QuelvoModel& model,
                                    YouTubeLifecycle* lifecycle, const Actions& actions) {
    const auto listed = items(of(model, lifecycle));
    const bool offered = std::any_of(listed.begin(), listed.end(), [c](const Item& item) {
        return item.command == c && item.enabled;
    });
    if (!offered) return false;
    switch (c) {
        case Command::reportProblem:
            model.reportProblem();
            break;
        case Command::settings:
            model.window().show(Sheet::broadcastSettings);
            break;
        case Command::reviewFiles:
            actions.reviewFiles();
            break;
        case Command::watchPage:
            model.openWatch();
            break;
        case Command::providerConsole:
            if (lifecycle) {
                lifecycle->openProviderConsole();
            } else {
                model.openYouTubeStudio();
            }
            break;
        case Command::connectYouTube:
            if (!lifecycle) return false;
            lifecycle->connectYouTube();
            break;
        case Command::refreshYouTube:
            if (!lifecycle) return false;
            lifecycle->checkYouTubeStatus();
            break;
        case Command::disconnectYouTube:
            if (!lifecycle) return false;
            lifecycle->resetYouTubeControl();
            break;
        case Command::endYouTube:
            actions.endYouTube();
            break;
        case Command::finishManually:
            model.output().offerManualBroadcastEnd();
            break;
        case Command::record:
            model.record();
            break;
        case Command::runChecks:
            model.checks().runChecks();
            break;
        case Command::resumeSending:
            model.window().post(BroadcastMenuRequest::resumeSending);
            break;
        case Command::stopSending:
            actions.stopSending();
            break;
        case Command::stopProgram:
            model.stop();
            break;
        case Command::startProgram:
            model.connect();
            break;
        case Command::cancelBroadcast:
            actions.cancelBroadcast();
            break;
    }
    return true;
}

}  // namespace quelvo
