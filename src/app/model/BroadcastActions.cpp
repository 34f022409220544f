#include "model/BroadcastActions.hpp"

#include <array>
#include <cstddef>

#include "model/BroadcastChecklist.hpp"

namespace quelvo {

namespace {

using Action = BroadcastAction;
using Situation = BroadcastSituation;

struct Rule {
    Action action;
    const char* name;
    bool (*enabled)(const Situation&);
};

// Where a control shows its action only in some situations (the menu's ending items, the
// end button), that visibility is the control's; the rule here is whether it may run.
constexpr Rule rules[] = {
    {Action::newBroadcast, "new-broadcast",
     [](const Situation& s) {
         return !s.checklist.busy && (!s.checklist.finished || s.canResetBroadcast);
     }},
    {Action::startProgram, "start-program",
     [](const Situation& s) { return !s.checklist.busy && s.checklist.idle(); }},
    {Action::applyInputs, "apply-inputs", [](const Situation& s) { return s.canApplyInputs; }},
    {Action::selectInputs, "select-inputs", [](const Situation&) { return true; }},
    {Action::record, "record",
     [](const Situation& s) {
         return s.checklist.engineRunning && !s.engineFinalizing && !s.modelBusy;
     }},
    {Action::runChecks, "run-checks",
     [](const Situation& s) {
         const BroadcastChecklistSnapshot& c = s.checklist;
         return c.loaded && !c.localOnly && c.idle() && !c.busy;
     }},
    {Action::confirmReadiness, "confirm-readiness",
     [](const Situation& s) { return !s.checklist.busy; }},
    {Action::connectYouTube, "connect-youtube",
     [](const Situation& s) { return !s.youtubeBusy && !s.checklist.youtubeApproved(); }},
    {Action::checkYouTubeStatus, "check-youtube-status",
     [](const Situation& s) {
         return s.hasYouTubeClient && !s.youtubeBusy && !s.youtubeStatusChecking;
     }},
    {Action::disconnectYouTube, "disconnect-youtube",
     [](const Situation& s) { return s.hasYouTubeClient && !s.youtubeBusy && s.checklist.idle(); }},
    {Action::startYouTube, "start-youtube", [](const Situation& s) { return s.canStartYouTube; }},
    {Action::startSending, "start-sending",
     [](const Situation& s) { return !s.checklist.busy && !s.publishBlocked; }},
    {Action::openViewer, "open-viewer",
     [](const Situation& s) { return s.hasWatchURL && !s.offlineSample; }},
    // A status check under way may still end the event: the manual ending waits for it.
    {Action::finishManually, "finish-manually",
     [](const Situation& s) {
         return !s.checklist.busy &&
                !(s.checklist.supportsYouTubeControl && s.youtubeStatusChecking);
     }},
    {Action::endYouTube, "end-youtube",
     [](const Situation& s) {
         return s.checklist.verifiedLifecycle && s.canEndYouTube && !s.checklist.busy;
     }},
    {Action::stopSending, "stop-sending",
     [](const Situation& s) { return !s.checklist.idle() && !s.outputStarting; }},
    {Action::stopProgram, "stop-program",
     [](const Situation& s) { return !s.checklist.busy && s.checklist.idle(); }},
    {Action::reviewFiles, "review-files", [](const Situation&) { return true; }},
    {Action::broadcastSettings, "broadcast-settings", [](const Situation&) { return true; }},
    {Action::cancelBroadcast, "cancel-broadcast",
     [](const Situation& s) { return s.checklist.loaded && !s.checklist.busy; }},
    {Action::providerConsole, "provider-console",
     [](const Situation& s) { return !s.checklist.localOnly && (s.hasWatchURL || s.hasAdHoc); }},
    {Action::reportProblem, "report-problem", [](const Situation&) { return true; }},
    {Action::showStorage, "show-storage", [](const Situation&) { return true; }},
};

// The table lists every action once, in the enumeration's order, so an action is its row.
constexpr bool listsEveryActionInOrder() {
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        if (rules[i].action != Action(i)) return false;
    }
    return std::size(rules) == std::size_t(Action::showStorage) + 1;
}
static_assert(listsEveryActionInOrder());

constexpr std::array<Action, std::size(rules)> everyAction = [] {
    std::array<Action, std::size(rules)> actions{};
    for (std::size_t i = 0; i < std::size(rules); ++i) actions[i] = rules[i].action;
    return actions;
}();

const Rule& ruleOf(Action action) {
    return rules[std::size_t(action)];
}

}  // namespace

std::span<const BroadcastAction> BroadcastActions::all() {
    return everyAction;
}

const char* BroadcastActions::nameOf(BroadcastAction action) {
    return ruleOf(action).name;
}

BroadcastAction BroadcastActions::nextOf(const BroadcastSituation& s) {
    const BroadcastChecklistSnapshot& c = s.checklist;
    switch (BroadcastChecklist::action(c)) {
        case NextAction::newBroadcast:
            return Action::newBroadcast;
        case NextAction::startProgram:
            return Action::startProgram;
        case NextAction::selectInputs:
            return c.unappliedInputs ? Action::applyInputs : Action::selectInputs;
        case NextAction::startRecording:
            return Action::record;
        case NextAction::runChecks:
            return Action::runChecks;
        case NextAction::confirmReadiness:
            return Action::confirmReadiness;
        case NextAction::connectYouTube:
            return Action::connectYouTube;
        case NextAction::startYouTube:
            return Action::startYouTube;
        case NextAction::startSending:
            return Action::startSending;
        case NextAction::openViewer:
            return Action::openViewer;
        case NextAction::finishBroadcast:
            return c.verifiedLifecycle ? Action::checkYouTubeStatus : Action::finishManually;
        case NextAction::saveAndFinish:
            return c.idle() ? Action::stopProgram : Action::stopSending;
        case NextAction::reviewFiles:
            return Action::reviewFiles;
        case NextAction::reviewSettings:
            break;
    }
    return c.supportsYouTubeControl && s.hasYouTubeClient ? Action::checkYouTubeStatus
                                                          : Action::broadcastSettings;
}

BroadcastAction BroadcastActions::endOf(const BroadcastSituation& s) {
    return s.checklist.verifiedLifecycle ? Action::endYouTube : Action::finishManually;
}

bool BroadcastActions::enabledOf(BroadcastAction action, const BroadcastSituation& s) {
    if (s.commandsLocked && action != Action::reportProblem) return false;
    return ruleOf(action).enabled(s);
}

bool BroadcastActions::primaryEnabled(const BroadcastSituation& s) {
    return !s.checklist.busy && enabledOf(nextOf(s), s);
}

}  // namespace quelvo
