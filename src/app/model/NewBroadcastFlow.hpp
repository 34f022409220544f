#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sigc++/sigc++.h>
#include <nlohmann/json.hpp>

#include "base/Uuid.hpp"
#include "games/BroadcastSetupDraft.hpp"
#include "games/LocalTeamLibrary.hpp"
#include "organization/QuelvoOrganizationGame.hpp"
#include "organization/QuelvoOrganizationScope.hpp"
#include "scoring/LocalScoringDestination.hpp"

namespace quelvo {

class QuelvoModel;

// The state of one presentation of the new-broadcast sheet and every rule of its pages: which
// page shows, what each route and footer button does, and how the flow ends. The sheet's views
// only show it and forward the operator's acts. Main executor only.
class NewBroadcastFlow : public sigc::trackable {
  public:
    enum class Route { code, organization, create, saved };
    enum class Page {
        reset,
        routeChoice,
        gameCode,
        organization,
        saved,
        event,
        branding,
        destination,
        review
    };
    enum class StepState { done, current, later };

    struct SavedGameEntry {
        std::string id;
        std::string label;
    };
    struct ReviewRow {
        std::string label;
        std::string value;
        friend bool operator==(const ReviewRow&, const ReviewRow&) = default;
    };

    static constexpr const char* newBroadcastTitle = "New Broadcast";
    static constexpr const char* savedGameTitle = "Saved local game";

    // `dismiss` closes the sheet. The organization scopes are read once, here.
    NewBroadcastFlow(QuelvoModel& model, std::function<void()> dismiss);
    ~NewBroadcastFlow();
    NewBroadcastFlow(const NewBroadcastFlow&) = delete;
    NewBroadcastFlow& operator=(const NewBroadcastFlow&) = delete;

    // After every change of the sheet's own state or of the model state it shows.
    sigc::signal<void()> changed;

    // The saved team profiles the branding page picks from and saves to.
    LocalTeamLibrary& library() { return library_; }
    const std::optional<Route>& route() const { return route_; }
    BroadcastSetupDraft::Step step() const { return step_; }
    const BroadcastSetupDraft& draft() const { return draft_; }
    const std::optional<std::string>& issue() const { return issue_; }
    bool school() const { return school_; }
    bool showServer() const { return showServer_; }
    bool startFresh() const { return startFresh_; }
    bool confirmFresh() const { return confirmFresh_; }
    bool confirmReset() const { return confirmReset_; }
    const std::vector<nlohmann::json>& savedGames() const { return savedGames_; }
    const std::optional<Uuid>& savedID() const { return savedID_; }
    const std::optional<nlohmann::json>& savedDocument() const { return savedDocument_; }
    const std::vector<QuelvoOrganizationScope>& organizationScopes() const { return scopes_; }

    // The sheet's lifecycle.
    void appear();
    void disappear();

    Page page() const;
    std::string title() const;
    bool showsProgress() const;
    StepState stepState(BroadcastSetupDraft::Step step) const;
    // "checkmark.circle.fill" for a step done, else its number and ".circle.fill" for the
    // current step or ".circle" for a later one.
    std::string stepSymbol(BroadcastSetupDraft::Step step) const;
    // Back to `step` when it is not after the current one.
    void goToStep(BroadcastSetupDraft::Step step);
    bool cancelEnabled() const;
    void cancel();

    // Route choice.
    void choose(Route route);
    bool createCardShown() const;
    bool createCardEnabled() const;
    bool offlineSampleShown() const;
    // One entry per summary with a text "id", labelled from the first summary of that id.
    std::vector<SavedGameEntry> savedGameEntries() const;
    // Selects the saved game of a menu entry; an id that is no UUID does nothing.
    void chooseSavedGame(const std::string& id);

    // Game code.
    static bool isValidCode(std::string_view code);
    bool codeValid() const;
    bool codeRowEnabled() const;
    void loadCode();

    // Organization.
    void setSchool(bool school);
    std::vector<QuelvoOrganizationScope> scopesOfChosenKind() const;
    bool switchingLocked() const;
    void openGame(const QuelvoOrganizationScope& scope, const QuelvoOrganizationGame& game);
    void openRehearsal();

    // Saved game.
    void setStartFresh(bool startFresh);
    LocalScoringDestination savedDestination() const;
    // The lines shown above the scores choice, when the document holds a game.
    std::optional<std::vector<std::string>> savedGameLines() const;
    void answerFresh(bool startFreshCopy);

    // Create route.
    void editDraft(const std::function<void(BroadcastSetupDraft&)>& edit);
    void setShowServer(bool shown);
    void setDateToNow();
    std::vector<ReviewRow> reviewRows() const;
    bool destinationPageShowsKey() const;
    bool rehearsalSwitchShown() const;
    bool localScoringNoteShown() const;

    // Footer.
    bool backShown() const;
    bool backEnabled() const;
    void back();
    // "Resume game", "Prepare fresh copy", "Continue" or "Prepare broadcast"; none when the
    // route has no forward button.
    std::optional<std::string> forwardTitle() const;
    bool forwardEnabled() const;
    void forward();

    // Reset page.
    bool resetEnabled() const;
    void askReset();
    void answerReset(bool reset);

  private:
    void watchModel();
    void sessionChanged();
    void selectSavedGame(const Uuid& id);
    void advance();
    void savedRouteAction();
    void prepareSavedGame();
    void setIssue(std::optional<std::string> issue);
    void forgetStreamKey();
    void close();
    void notify() { changed.emit(); }

    QuelvoModel& model_;
    std::function<void()> dismiss_;
    LocalTeamLibrary library_;
    std::vector<QuelvoOrganizationScope> scopes_;
    std::optional<Route> route_;
    BroadcastSetupDraft::Step step_ = BroadcastSetupDraft::Step::event;
    BroadcastSetupDraft draft_;
    bool school_ = true;
    bool confirmReset_ = false;
    std::optional<std::string> issue_;
    bool showServer_ = false;
    std::vector<nlohmann::json> savedGames_;
    std::optional<Uuid> savedID_;
    std::optional<nlohmann::json> savedDocument_;
    bool startFresh_ = false;
    bool confirmFresh_ = false;
    bool hadSession_ = false;
    bool closed_ = false;
};

// The local date and time as the sheet shows it: the abbreviated date and the short time of the
// user's locale ("Dec 31, 2026, 6:55 PM").
std::string localDateTimeText(SystemTime time);

// A saved game's menu label: the title (or "Local game"), " · ", the start time when it reads as
// an internet date, and " · Fresh copy" for a fresh copy. None is labelled as an empty summary.
std::string savedGameLabel(const nlohmann::json* summary);

}  // namespace quelvo
