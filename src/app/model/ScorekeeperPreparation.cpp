/*
 * Keeps the embedded scorekeeper in step with the loaded game, the rehearsal choice and the local
 * scoring game, and opens the right page when the scorekeeper is shown. Change handlers compare
 * each new value with a remembered one and act only on a real transition. Opening a cloud page may
 * first wait for the school's branding; the answer is then checked against the current state
 * before it reaches the browser.
 */
#include "model/ScorekeeperPreparation.hpp"

#include <exception>
#include <utility>

#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/ContentControls.hpp"
#include "model/DesktopOpening.hpp"
#include "model/GameLoaders.hpp"
#include "model/LocalScoring.hpp"
#include "model/OperatorNotices.hpp"
#include "model/QuelvoModel.hpp"
#include "model/ScoringRehearsalLoop.hpp"
#include "model/ScoringRehearsals.hpp"
#include "model/WindowRequests.hpp"
#include "platform/Task.hpp"
#include "scoring/ScorekeeperNavigation.hpp"

namespace quelvo {

// The remembered values are read before the signals are connected, so the first change is compared
// with the state at construction. Nothing is prepared here, even if the scorekeeper is already
// shown. alive_ holds a pointer to this object that pending branding answers reach only weakly.
ScorekeeperPreparation::ScorekeeperPreparation(QuelvoModel& model,
                                               const Published<bool>& scorekeeperShown,
                                               QuelvoScoringCoordinator& coordinator,
                                               Executor& main, LocalPage local)
    : model_(model),
      scorekeeperShown_(scorekeeperShown),
      coordinator_(coordinator),
      main_(main),
      local_(std::move(local)),
      gameID_(loadedGameID()),
      rehearsalSelected_(model.broadcast().scoringRehearsalSelected().get()),
      shown_(scorekeeperShown.get()),
      localGameID_(model.localScoring().localScoringGameID().get()),
      alive_(std::make_shared<ScorekeeperPreparation*>(this)) {
    BroadcastState& broadcast = model.broadcast();
    connections_ = {
        broadcast.gameSession().changed().connect([this] { onGameChanged(); }),
        broadcast.scoringRehearsalSelected().changed().connect(
            [this] { onRehearsalSelectionChanged(); }),
        scorekeeperShown.changed().connect([this] { onShowScorekeeper(); }),
        model.localScoring().localScoringGameID().changed().connect(
            [this] { onLocalGameChanged(); }),
    };
}

ScorekeeperPreparation::~ScorekeeperPreparation() {
    // From here on a late branding answer finds its weak pointer expired and does nothing.
    alive_.reset();
    for (sigc::connection& connection : connections_) connection.disconnect();
}

std::optional<Uuid> ScorekeeperPreparation::loadedGameID() const {
    const std::optional<GameSession>& session = model_.broadcast().gameSession().get();
    if (!session) return std::nullopt;
    return session->game.id;
}

// Another game takes the scorekeeper back to the broadcast controls.
void ScorekeeperPreparation::onGameChanged() {
    const std::optional<Uuid> game = loadedGameID();
    // The session can change while its game stays the same; the rehearsal and the open sheet then
    // survive.
    if (game == gameID_) return;
    gameID_ = game;
    model_.scoringRehearsal().clear();
    coordinator_.select(model_.broadcast().gameSession().get());
    model_.window().close(Sheet::scorekeeper);
}

void ScorekeeperPreparation::onRehearsalSelectionChanged() {
    const bool selected = model_.broadcast().scoringRehearsalSelected().get();
    // Only the step from selected to unselected hands the coordinator back to the broadcast's
    // game; turning a rehearsal on does nothing here.
    const bool turnedOff = rehearsalSelected_ && !selected;
    rehearsalSelected_ = selected;
    if (turnedOff) coordinator_.select(model_.broadcast().gameSession().get());
}

void ScorekeeperPreparation::onShowScorekeeper() {
    const bool shown = scorekeeperShown_.get();
    // Acts on the step from hidden to shown. The new state is stored even when embedded scoring is
    // off, so the next step is still judged correctly.
    const bool turnedOn = !shown_ && shown;
    shown_ = shown;
    if (turnedOn && model_.features().embeddedScoring) prepare();
}

void ScorekeeperPreparation::onLocalGameChanged() {
    const std::optional<Uuid>& id = model_.localScoring().localScoringGameID().get();
    // A different local game, or none at all, closes the page of the previous one.
    if (id == localGameID_) return;
    localGameID_ = id;
    local_.close();
}

std::optional<QuelvoScoringRehearsal> ScorekeeperPreparation::chosenRehearsal() const {
    if (!model_.broadcast().scoringRehearsalSelected().get()) return std::nullopt;
    return model_.rehearsals().current();
}

// Picks the page by precedence: a local scoring game first, then the chosen rehearsal, then the
// loaded game. With none of them nothing opens.
void ScorekeeperPreparation::prepare() {
    LocalScoring& scoring = model_.localScoring();
    if (const std::optional<Uuid> local = scoring.localScoringGameID().get()) {
        try {
            local_.open(*local, scoring.scoringStore());
        } catch (const std::exception& error) {
            // A local page that fails to open becomes a notice; the cloud page is not tried in its
            // place.
            model_.notices().post(NoticeSource::localScoring, error.what());
        }
        return;
    }
    const std::optional<QuelvoScoringRehearsal> rehearsal = chosenRehearsal();
    const std::optional<Uuid> game = rehearsal ? rehearsal->gameID : loadedGameID();
    if (!game) return;
    ScorekeeperBrowsing& browser = coordinator_.browser();
    // The browser already holds a page for this game, so it is opened without asking for branding
    // again.
    if (browser.gameID().get() == game && browser.hasWebView()) {
        open(rehearsal);
        return;
    }
    present(presentationOf(*game, rehearsal));
}

ScorekeeperPreparation::Presentation ScorekeeperPreparation::presentationOf(
    Uuid gameID, const std::optional<QuelvoScoringRehearsal>& rehearsal) const {
    const std::optional<GameSession>& session = model_.broadcast().gameSession().get();
    Presentation presentation{gameID, rehearsal, std::nullopt, std::nullopt, std::nullopt};
    // A rehearsal takes its school from its own scope, even when a loaded session names another.
    // Without either source the school stays empty and no branding is asked for.
    if (rehearsal) {
        presentation.schoolID = rehearsal->scope.binding.resourceId;
    } else if (session && session->sports) {
        presentation.schoolID = session->sports->schoolId;
    }
    presentation.primary = model_.content().teamScoreboardColors()->primary();
    if (session) presentation.logo = session->game.team.logoUrl;
    return presentation;
}

namespace {

// The school's branding, or none when it is not to be asked for or the request fails.
Task<ScorekeeperBranding> brandingOf(GameLoaders loaders, std::optional<Uuid> schoolID) {
    // The loaders and the school are taken by value, so they live in the coroutine while it waits.
    if (!schoolID || !loaders.scorekeeperBranding) co_return ScorekeeperBranding{};
    try {
        Task<ScorekeeperBranding> asked = loaders.scorekeeperBranding(*schoolID);
        co_return co_await std::move(asked);
    } catch (const TaskCancelled&) {
        // Cancellation is passed on instead of becoming empty branding, which would let the
        // presentation go ahead.
        throw;
    } catch (const std::exception&) {
        co_return ScorekeeperBranding{};
    }
}

}  // namespace

void ScorekeeperPreparation::present(Presentation presentation) {
    // A private fixture drops its school, so no branding request is made for it; the page still
    // opens with the colour and logo already at hand.
    const bool fixture = presentation.rehearsal && presentation.rehearsal->isPrivateFixture();
    const std::optional<Uuid> school = fixture ? std::nullopt : presentation.schoolID;
    std::weak_ptr<ScorekeeperPreparation*> alive = alive_;
    spawn(main_, brandingOf(model_.loaders(), school),
          [alive, presentation](Outcome<ScorekeeperBranding> branding) {
              auto self = alive.lock();
              // Request failures have already become empty branding, so they still open the page;
              // an outcome that is not ok ends here.
              if (!self || !branding.ok()) return;
              (*self)->finishPresentation(presentation, branding.value());
          });
}

void ScorekeeperPreparation::finishPresentation(const Presentation& presentation,
                                                const ScorekeeperBranding& branding) {
    if (!stillWanted(presentation)) return;
    // Each value falls back on its own: a presentation with a primary colour but no logo keeps its
    // colour and takes the school's logo.
    coordinator_.browser().configurePresentation(
        presentation.gameID, presentation.primary ? presentation.primary : branding.primary,
        presentation.logo ? presentation.logo : branding.logo);
    open(presentation.rehearsal);
}

// The operator may have hidden the scorekeeper, changed the rehearsal choice or loaded another
// game while the branding was asked for.
bool ScorekeeperPreparation::stillWanted(const Presentation& presentation) const {
    const BroadcastState& broadcast = model_.broadcast();
    if (!scorekeeperShown_.get()) return false;
    const bool rehearsing = broadcast.scoringRehearsalSelected().get();
    if (presentation.rehearsal) return rehearsing;
    // An ordinary page needs both that no rehearsal was selected meanwhile and that the same game
    // is still loaded.
    return !rehearsing && loadedGameID() == presentation.gameID;
}

// A chosen rehearsal opens as a link to its game on the live host; otherwise local scoring decides
// what to open.
void ScorekeeperPreparation::openInBrowser() {
    if (const std::optional<QuelvoScoringRehearsal> rehearsal = chosenRehearsal()) {
        model_.desktop().openLink(
            ScorekeeperNavigation::gameURL(rehearsal->gameID, ScorekeeperNavigation::liveHost));
        return;
    }
    model_.localScoring().openZorvantaBrowser();
}

void ScorekeeperPreparation::open(const std::optional<QuelvoScoringRehearsal>& rehearsal) {
    if (rehearsal) {
        coordinator_.openRehearsal(rehearsal);
        return;
    }
    // Approval is requested only on this path, after the session is opened; a rehearsal has
    // returned before it.
    coordinator_.open(model_.broadcast().gameSession().get());
    coordinator_.requestApprovalUnlessReady();
}

}  // namespace quelvo
