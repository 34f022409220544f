/*
 * Checks how the state of a scoring connection becomes the title, button text, symbol, tone,
 * action and busy flag shown to the operator. device() decides from one yes or no, organization()
 * from a model state and four flags, and organizationIcon() cuts such a status down to an icon
 * that the scorekeeper page can override. checkingGame() tells from the coordinator's message
 * whether the game is still being checked. Values go in and values come out, so the tests need no
 * fixture and no order.
 */
#include "model/ScoringAccessStatus.hpp"

#include <gtest/gtest.h>

namespace quelvo {

// GoogleTest uses this to print both sides of a failed comparison. It stands in quelvo itself
// because argument-dependent lookup would not find it in the unnamed namespace. Tone and action
// are printed as their numbers.
std::ostream& operator<<(std::ostream& out, const ScoringAccessStatus& status) {
    return out << status.title << " | " << status.button << " | " << status.symbol << " | "
               << static_cast<int>(status.tone) << " | " << static_cast<int>(status.action) << " | "
               << status.busy;
}

namespace {

using State = QuelvoOrganizationModel::State;
using Tone = ScoringAccessStatus::Tone;
using Action = ScoringAccessStatus::Action;
using Route = ScoringAccessStatus::Organization;

TEST(ScoringAccessStatus, TheDeviceRouteShowsItsApprovalAndOnlyEverManages) {
    EXPECT_EQ(ScoringAccessStatus::device(true),
              (ScoringAccessStatus{"Computer approved for scoring", "Manage access\u2026",
                                   "checkmark.shield", Tone::success, Action::manage, false}));
    // Without approval the button invites the operator to connect, but its action is still manage;
    // only organization() is seen to give retry.
    EXPECT_EQ(ScoringAccessStatus::device(false),
              (ScoringAccessStatus{"Scoring access not confirmed", "Connect school/team\u2026",
                                   "lock.shield", Tone::attention, Action::manage, false}));
}

TEST(ScoringAccessStatus, TheOrganizationRouteFollowsItsTableRowByRow) {
    struct Row {
        const char* name;
        // After the state come four flags, in the order the rows show: busy, scorekeeping included
        // in the approval, game ready, game being checked.
        Route route;
        ScoringAccessStatus expected;
    };
    const std::string retry = "Retry connection";
    const std::string manage = "Manage access\u2026";
    // The state is looked at before the flags: a denied approval needs attention even with
    // scorekeeping and a ready game. Within connected, missing scorekeeping comes before a running
    // check, and a check that ended without a ready game offers a retry. For a saved connection
    // the busy flag makes the difference between a neutral "Checking…" and an offer to retry.
    const Row rows[] = {
        {"waiting",
         {State::waiting("A1B2C3D4E5F6"), false, true, false, false},
         {"Awaiting approval", "View approval\u2026", "clock", Tone::attention, Action::manage,
          false}},
        {"connected and ready",
         {State::connected("Kestrels"), false, true, true, false},
         {"Connected to Kestrels", manage, "checkmark.shield", Tone::success, Action::manage,
          false}},
        {"connected without scorekeeping, while the game is checked",
         {State::connected("Kestrels"), false, false, false, true},
         {"Scoring not included in this approval", manage, "lock.shield", Tone::attention,
          Action::manage, false}},
        {"connected without scorekeeping",
         {State::connected("Kestrels"), false, false, false, false},
         {"Scoring not included in this approval", manage, "lock.shield", Tone::attention,
          Action::manage, false}},
        {"connected, the game being checked",
         {State::connected("Kestrels"), false, true, false, true},
         {"Checking this game\u2026", manage, "clock", Tone::neutral, Action::manage, false}},
        {"connected, the game's check ended unready",
         {State::connected("Kestrels"), false, true, false, false},
         {"This game\u2019s access needs attention", retry, "exclamationmark.triangle",
          Tone::attention, Action::retry, false}},
        {"idle",
         {State::idle(), false, false, false, false},
         {"Not connected", "Connect school/team\u2026", "link", Tone::neutral, Action::manage,
          false}},
        {"saved and busy",
         {State::saved(), true, false, false, false},
         {"Checking connection\u2026", "Checking\u2026", "arrow.triangle.2.circlepath",
          Tone::neutral, Action::manage, true}},
        {"saved",
         {State::saved(), false, false, false, false},
         {"Connection not confirmed \u00b7 approval kept", retry, "exclamationmark.triangle",
          Tone::attention, Action::retry, false}},
        {"requesting",
         {State::requesting(), true, false, false, false},
         {"Requesting approval\u2026", "View approval\u2026", "clock", Tone::neutral,
          Action::manage, true}},
        {"denied",
         {State::denied(), false, true, true, false},
         {"Approval needs attention", manage, "lock.shield", Tone::attention, Action::manage,
          false}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ScoringAccessStatus::organization(row.route), row.expected) << row.name;
    }
}

TEST(ScoringAccessStatus, TheGameIsCheckedOnlyWhileTheCoordinatorSaysNothingOrItsCheckingText) {
    EXPECT_TRUE(ScoringAccessStatus::checkingGame(std::nullopt));
    // The message is matched by its exact text: the single ellipsis character counts as checking,
    // while three full stops do not. Only nullopt stands for silence, so an empty message is not
    // checking either.
    EXPECT_TRUE(ScoringAccessStatus::checkingGame("Checking access to this game\u2026"));
    EXPECT_FALSE(ScoringAccessStatus::checkingGame("Checking access to this game..."));
    EXPECT_FALSE(ScoringAccessStatus::checkingGame(""));
    EXPECT_FALSE(ScoringAccessStatus::checkingGame("Scoring access was refused."));
}

TEST(ScoringAccessStatus, AReadyGamesPageSpeaksFirstInTheOrganizationIcon) {
    using Icon = ScoringAccessStatus::Icon;
    const ScoringAccessStatus connected =
        ScoringAccessStatus::organization({State::connected("Kestrels"), false, true, true, false});
    // With nothing to report from the page, the icon repeats the status's own title, symbol and
    // tone.
    const Icon own{"Connected to Kestrels", "checkmark.shield", Tone::success};
    // The arguments are game ready, page in trouble and page loading. Trouble wins when both page
    // flags are set, and loading shows only without it.
    EXPECT_EQ(connected.organizationIcon(true, true, true),
              (Icon{"Scorekeeper needs attention", "exclamationmark.triangle", Tone::attention}));
    EXPECT_EQ(connected.organizationIcon(true, false, true),
              (Icon{"Loading scorekeeper\u2026", "clock", Tone::neutral}));
    EXPECT_EQ(connected.organizationIcon(true, false, false), own);
    // An unready game keeps its own status whatever the page does.
    const ScoringAccessStatus saved =
        ScoringAccessStatus::organization({State::saved(), false, false, false, false});
    // Both page flags are set as in the first check, but the game is not ready, so neither has an
    // effect.
    EXPECT_EQ(saved.organizationIcon(false, true, true),
              (Icon{"Connection not confirmed \u00b7 approval kept", "exclamationmark.triangle",
                    Tone::attention}));
}

}  // namespace
}  // namespace quelvo
