/*
 * Runs the main window through its stages. The constructor makes an empty styled window that needs
 * no model, `showWorkspace` fills it once, and `showFinishing` swaps the workspace for a message.
 * The box `workspace_` stays the window's child throughout. `showWorkspace` builds its parts in
 * the order in which they need each other, and most hold references to the model or to parts made
 * earlier, so lifetimes and member order matter here.
 */
#include "views/shell/QuelvoMainWindow.hpp"

#include <cstdlib>

#include "model/DesktopOpening.hpp"
#include "model/QuelvoModelDiagnostics.hpp"
#include "packaging/BetaConfiguration.hpp"
#include "platform/InfoDictionary.hpp"
#include "updates/InstallTree.hpp"
#include "views/components/ModalSheet.hpp"
#include "views/newbroadcast/NewBroadcastView.hpp"
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"
#include "views/organizationviews/QuelvoOrganizationSetupView.hpp"

namespace quelvo {

namespace {

// The running program lies in one of the install folders.
bool installedForEverydayUse() {
    // /proc/self/exe is Linux's link to the running program. All three conditions must hold, so
    // without an install tree or a HOME variable the answer is no, and a null `home` is never
    // passed on.
    const auto tree = InstallTree::ofExecutable("/proc/self/exe");
    const char* home = std::getenv("HOME");
    return tree && home && BetaConfiguration::installedInApplications(tree->root(), home);
}

// The organization page's setup view over the organization service and the model's browser.
OrganizationSetupFactory organizationSetup(QuelvoModel& model,
                                           const OrganizationConnections* organizations) {
    if (!organizations) return nullptr;
    // The factory runs later and captures the model by reference and the service by pointer; both
    // must still exist whenever a setup view is made.
    return [&model, organizations](OrganizationSetupRequest request) {
        return std::make_unique<QuelvoOrganizationSetupView>(
            std::move(request), *organizations,
            QuelvoOrganizationSetupView::Environment{
                model.info(), [&model](const Url& page) { model.desktop().openLink(page); }});
    };
}

// Returns a recipe, not a sheet: each call builds a new flow, view and modal sheet, so no widget
// is reused between openings. `dismiss` is moved into the flow, which thus holds the way to close
// the sheet.
SheetPresenter::Open newBroadcastSheet(QuelvoModel& model,
                                       const OrganizationConnections* organizations) {
    return [&model, organizations](std::function<void()> dismiss) -> std::unique_ptr<Gtk::Window> {
        NewBroadcastView::Parts parts;
        parts.organizationSetup = organizationSetup(model, organizations);
        return std::make_unique<ModalSheet>(std::make_unique<NewBroadcastView>(
            std::make_unique<NewBroadcastFlow>(model, std::move(dismiss)),
            NewBroadcastView::Shown{model.broadcast(), model.loading(), model.scores(),
                                    model.messages()},
            std::move(parts)));
    };
}

}  // namespace

QuelvoMainWindow::QuelvoMainWindow() {
    set_title(title);
    set_default_size(1240, 920);
    titlebar_.set_visible(false);
    set_titlebar(titlebar_);
    workspace_.add_css_class("quelvo-workspace");
    fitMinimumHeight();
    // A desktop without a compositor gets a drawn resize frame around the window, which the
    // window's smallest height includes.
    property_css_classes().signal_changed().connect(
        sigc::mem_fun(*this, &QuelvoMainWindow::fitMinimumHeight));
    workspace_.set_hexpand(true);
    workspace_.set_vexpand(true);
    finishing_.set_text("Finishing the recording before Quelvo quits…");
    finishing_.add_css_class("quelvo-title-2");
    finishing_.set_vexpand(true);
    // The message waits in the box unseen until `showFinishing` is called.
    finishing_.set_visible(false);
    workspace_.append(finishing_);
    workspace_.signal_map().connect([this] { contentShown_.emit(); });
    set_child(workspace_);
}

// The frame is taken off the content's minimum so that the whole window keeps its smallest height.
// With 10 of padding and 1 of border at both top and bottom, the frame is 22 and the content asks
// for 736 - 22 = 714. The width is not reduced.
void QuelvoMainWindow::fitMinimumHeight() {
    const auto style = get_style_context();
    const Gtk::Border padding = style->get_padding(), border = style->get_border();
    const int frame =
        padding.get_top() + padding.get_bottom() + border.get_top() + border.get_bottom();
    workspace_.set_size_request(minimumWidth, minimumHeight - frame);
}

void QuelvoMainWindow::showFinishing() {
    // Quitting may begin before the workspace exists. An existing one is hidden rather than
    // destroyed, because the sheets, actions and scorekeeper still refer to it.
    if (operatorWorkspace_) operatorWorkspace_->set_visible(false);
    finishing_.set_visible(true);
}

// The three functions are matched by position, so their order must follow the fields of
// `Operations`. They capture the model, the view state and the coordination by reference and may
// be called at any time, so all three must outlive the returned value.
ScorekeeperHosting::Operations QuelvoMainWindow::scorekeeperOperations(
    QuelvoModel& model, WorkspaceViewState& view, ScorekeeperCoordination& scoring) {
    return {[&model, &view, &scoring](ScorekeeperPreparation::LocalPage local) {
                return std::make_unique<ScorekeeperPreparation>(model, view.showScorekeeper,
                                                                scoring.coordinator(),
                                                                scoring.main(), std::move(local));
            },
            [&model](const Url& page) { model.desktop().openLink(page); },
            [&model](std::shared_ptr<const ScoreQueueHealth> health) {
                model.diagnostics().attachScoreQueueHealth(std::move(health));
            }};
}

void QuelvoMainWindow::showWorkspace(QuelvoModel& model, ScorekeeperCoordination& scoring,
                                     LocalScorekeeper& localScorekeeper, YouTubeLifecycle* youtube,
                                     ProgramFeeds feeds, ReplayPlayerView::Playback replays,
                                     const std::vector<std::filesystem::path>& logoCandidates,
                                     std::optional<WorkspaceSheets::CameraPairing> cameras,
                                     std::function<void()> manageAccess,
                                     const OrganizationConnections* organizations) {
    // A second call does nothing: the window stays with the first model, and the new arguments are
    // ignored.
    if (operatorWorkspace_) return;
    operatorWorkspace_ =
        std::make_unique<QuelvoWorkspace>(model, std::move(feeds), std::move(replays), clock_,
                                          logoCandidates, displayClipboard(), youtube);
    broadcastActions_ =
        std::make_unique<BroadcastWindowActions>(*this, operatorWorkspace_->actions());
    WorkspaceViewState& view = operatorWorkspace_->viewState();
    // The workspace is given this object by reference. `scorekeeper_` is declared before
    // `operatorWorkspace_`, so it is destroyed after it and the reference holds to the end.
    scorekeeper_ = std::make_unique<ScorekeeperHosting>(
        model.localScoring(), localScorekeeper, scorekeeperOperations(model, view, scoring), view,
        scoring, QuelvoOrganizationAccessView::approvalOnly);
    operatorWorkspace_->hostScorekeeper(*scorekeeper_);
    // A window not yet added to an application has none, and the menu bar then stays empty. To
    // show menus, the window must have been added, and the application's menu bar set, before this
    // call.
    auto application = get_application();
    menus_ = std::make_unique<Gtk::PopoverMenuBar>(application ? application->get_menubar()
                                                               : Glib::RefPtr<Gio::MenuModel>());
    operatorWorkspace_->header().holdWindowBar(*menus_);
    // The sheets come last as they use the workspace's view state. The window to open over and the
    // install check are passed as functions, to be asked when needed and not now.
    sheets_ = std::make_unique<WorkspaceSheets>(
        model, youtube, operatorWorkspace_->viewState(), [this] { return this; },
        installedForEverydayUse, newBroadcastSheet(model, organizations), std::move(cameras),
        std::move(manageAccess));
    operatorWorkspace_->set_vexpand(true);
    // The workspace joins the visible tree only after its actions, scorekeeper, menus and sheets
    // exist. It is put ahead of the hidden finishing message, which expands into the free space
    // once the two change places.
    workspace_.prepend(*operatorWorkspace_);
}

}  // namespace quelvo
