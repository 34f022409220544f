/*
 * Keeps at most one organization model connected, the one for the selected scope, and builds it
 * only while the view is shown. Appearing and changing the selection both lead to runSelection,
 * which retires the old model, creates the new one, announces it and starts restoring its
 * approval. Each run has its own stop source, so retiring a model also asks its restore task to
 * stop.
 */
#include "model/OrganizationSetup.hpp"

namespace quelvo {

namespace {

// Restores the new model's saved approval, then rereads which scopes hold one.
Task<void> restoreAndRemember(std::shared_ptr<QuelvoOrganizationModel> model,
                              QuelvoOrganizationDirectory& directory) {
    // The shared pointer keeps the model alive through the wait even if it is retired meanwhile.
    // The directory is only referenced, so it must outlive the task.
    Task<void> restoring = model->restore();
    co_await std::move(restoring);
    directory.refreshRemembered();
}

}  // namespace

OrganizationSetup::OrganizationSetup(std::vector<QuelvoOrganizationScope> scopes,
                                     const OrganizationConnections& connections)
    : connections_(connections),
      directory_(std::move(scopes), connections.storage, connections.defaults) {
    selection_ = directory_.selectedID().changed().connect([this] { selectionChanged(); });
}

OrganizationSetup::~OrganizationSetup() {
    // The handlers capture this, so they are disconnected before stopping and suspending can set
    // off further changes.
    selection_.disconnect();
    savedApproval_.disconnect();
    run_.request_stop();
    if (connection_) connection_->suspend();
}

std::shared_ptr<QuelvoOrganizationModel> OrganizationSetup::shownConnection() const {
    const std::optional<QuelvoOrganizationScope> selected = directory_.selected();
    // Comparing the IDs keeps a model from being shown under another organization while the
    // selection has already moved on but its run has not.
    if (!selected || !connection_ || connectionScopeID_ != selected->id()) return nullptr;
    return connection_;
}

std::string OrganizationSetup::noun() const {
    const auto& scopes = directory_.scopes();
    // The first scope speaks for the whole list; an empty list gives "team".
    const bool school =
        !scopes.empty() && scopes.front().binding.kind == QuelvoOrganizationBinding::Kind::schools;
    return school ? "school" : "team";
}

void OrganizationSetup::select(const QuelvoOrganizationScope& scope, bool locked) {
    if (scope.id() == directory_.selectedID().get()) return;
    // The directory announces the new id before the old model is let go: the run it starts
    // retires that model first.
    directory_.select(scope.id(), locked);
}

void OrganizationSetup::appear() {
    shown_ = true;
    runSelection();
}

void OrganizationSetup::disappear() {
    shown_ = false;
    // The model is suspended but kept. The next appear does not resume it: runSelection retires it
    // and builds a new one.
    if (connection_) connection_->suspend();
}

void OrganizationSetup::selectionChanged() {
    // The directory may announce the ID that already ran. Listeners are then told, but the live
    // connection is not torn down.
    if (ranFor_ == directory_.selectedID().get()) {
        changed.emit();
        return;
    }
    runSelection();
}

void OrganizationSetup::retire() {
    run_.request_stop();
    // A stop source that was asked to stop stays that way, so the next run needs a new one or its
    // task would start out cancelled.
    run_ = std::stop_source();
    savedApproval_.disconnect();
    if (connection_) connection_->suspend();
    connection_.reset();
    connectionScopeID_.reset();
    issue_.reset();
}

void OrganizationSetup::runSelection() {
    retire();
    // Recorded before the early returns, so a hidden or failed run counts as done for this ID.
    // Calling appear still runs it again, since it skips the comparison.
    ranFor_ = directory_.selectedID().get();
    const std::optional<QuelvoOrganizationScope> scope = directory_.selected();
    if (!scope || !shown_) {
        changed.emit();
        return;
    }
    std::optional<QuelvoOrganizationClient> client;
    try {
        client.emplace(scope->server, scope->binding, connections_.transport, connections_.clock);
    } catch (const std::exception&) {
        // The old model is already gone here, so shownConnection returns null and the issue text
        // is all that is left to show.
        issue_ = unusableServerText;
        changed.emit();
        return;
    }
    connection_ = QuelvoOrganizationModel::make(std::move(*client), connections_.storage, true,
                                                connections_.clock, connections_.sleep);
    connectionScopeID_ = scope->id();
    // Connected before the restore starts, so that an approval it finds is noticed. The handler
    // reads connection_, which therefore has to be set first.
    watch(*connection_);
    changed.emit();
    spawn(
        connections_.main, restoreAndRemember(connection_, directory_), [](Outcome<void>) {},
        run_.get_token());
}

// An organization moves between the connected list and the menu as soon as its approval is
// saved or forgotten.
void OrganizationSetup::watch(QuelvoOrganizationModel& model) {
    savedApproval_ = model.hasSavedApproval().changed().connect([this, saved = false]() mutable {
        // The last seen state starts as false, so the first change to true refreshes the
        // directory, while a repeated value does nothing.
        if (!connection_ || connection_->hasSavedApproval().get() == saved) return;
        saved = connection_->hasSavedApproval().get();
        directory_.refreshRemembered();
        changed.emit();
    });
}

}  // namespace quelvo
