/*
 * Builds the menu from top to bottom in one pass, so the order of the appends is the order on
 * screen. The append helpers decide whether their group shows and add nothing when it does not.
 * Visibility and wording are settled here, while command() asks BroadcastActions whether an item
 * may be chosen, so an item can show and still be disabled. Lines and dividers carry no action and
 * are not enabled.
 */
#include "model/BroadcastMenuContents.hpp"

namespace quelvo {

namespace {

using Action = BroadcastAction;
using Item = BroadcastMenuItem;
using Situation = BroadcastSituation;

// The enabled flag is fixed when the item is built, so a changed situation needs a new list.
Item command(Action action, std::string title, const Situation& s) {
    return {Item::Kind::command, action, std::move(title), BroadcastActions::enabledOf(action, s),
            false};
}

Item divider() {
    return {Item::Kind::divider, std::nullopt, "", false, false};
}

// The group brings its own divider. When it is left out, the divider that items() adds next stands
// alone instead of doubling.
void appendYouTubeControl(std::vector<Item>& items, const Situation& s) {
    if (!s.checklist.supportsYouTubeControl) return;
    items.push_back(divider());
    items.push_back(command(Action::connectYouTube, s.youtubeConnectionTitle, s));
    items.push_back(command(Action::checkYouTubeStatus, "Refresh YouTube status", s));
    items.push_back(command(Action::disconnectYouTube, "Disconnect YouTube control", s));
}

void appendEnding(std::vector<Item>& items, const Situation& s) {
    // Ending is offered from the broadcast's start until YouTube's end is confirmed.
    if (!s.checklist.broadcastWasStarted || s.checklist.youtubeEndConfirmed) return;
    // A verified lifecycle offers both ways to end; otherwise only the manual one shows, with the
    // same action under a title that does not name YouTube Studio.
    if (s.checklist.verifiedLifecycle) {
        items.push_back(command(Action::endYouTube, "End YouTube stream\u2026", s));
        items.push_back(
            command(Action::finishManually, "Finish manually in YouTube Studio\u2026", s));
    } else {
        items.push_back(command(Action::finishManually, "Finish manually\u2026", s));
    }
}

void appendSending(std::vector<Item>& items, const Situation& s) {
    // A local-only broadcast loses the checks along with the sending items. Otherwise stopping is
    // listed even while sending is paused, with the resume item just above it.
    if (s.checklist.localOnly) return;
    items.push_back(command(Action::runChecks, "Run checks again", s));
    if (s.checklist.sendingPaused) {
        items.push_back(command(Action::startSending, "Resume sending\u2026", s));
    }
    items.push_back(command(Action::stopSending, "Stop sending only\u2026", s));
}

}  // namespace

std::vector<BroadcastMenuItem> BroadcastMenuContents::items(const BroadcastSituation& s) {
    std::vector<Item> items{command(Action::reportProblem, "Report a problem", s)};
    if (s.problemReportStatus) {
        items.push_back({Item::Kind::line, std::nullopt, *s.problemReportStatus, false, false});
    }
    items.push_back(divider());
    items.push_back(command(Action::broadcastSettings, "Broadcast settings\u2026", s));
    items.push_back(command(Action::reviewFiles, "Review files\u2026", s));
    items.push_back(command(Action::openViewer, "Watch Page", s));
    if (!s.checklist.localOnly) {
        // The explicit std::string is needed because two string literals cannot be joined with +.
        items.push_back(command(
            Action::providerConsole,
            std::string(s.isNFHS ? "NFHS Console" : "YouTube Studio") + " \u00B7 manual controls",
            s));
    }
    appendYouTubeControl(items, s);
    items.push_back(divider());
    appendEnding(items, s);
    // Recording keeps one action under both titles, whereas the program below switches between two
    // actions, each with its own enabled rule.
    items.push_back(
        command(Action::record,
                s.checklist.engineRecording ? "Stop local recording" : "Start local recording", s));
    appendSending(items, s);
    items.push_back(s.checklist.engineRunning
                        ? command(Action::stopProgram, "Stop program & save recording", s)
                        : command(Action::startProgram, "Start program", s));
    items.push_back(divider());
    Item cancel = command(Action::cancelBroadcast, "Cancel & reset broadcast\u2026", s);
    // Set afterwards because command() builds every item as not destructive.
    cancel.destructive = true;
    items.push_back(std::move(cancel));
    return items;
}

}  // namespace quelvo
