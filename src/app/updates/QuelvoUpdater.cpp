/*
 * Stands between the model and the SoftwareUpdater it owns, answering that updater's questions as
 * its delegate. attach checks the configuration and starts the updater; check opens a session; the
 * delegate methods then refuse by throwing, or postpone the relaunch. A postponed relaunch waits
 * in pendingInstall_ until installWhenIdle finds the model idle. Throughout, the model's session
 * flag is kept true while a session runs or an installation is committed, and changed_ tells
 * listeners when the visible state moves.
 */
#include "updates/QuelvoUpdater.hpp"

#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "model/OperatorNotices.hpp"
#include "model/UpdateSafety.hpp"
#include "packaging/BetaConfiguration.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

namespace {

bool validKey(const InfoDictionary& info) {
    const auto key = base64::decode(info.string(BetaConfiguration::publicKeyKey).value_or("="));
    // An Ed25519 public key is 32 raw bytes. attach relies on this check when it later
    // dereferences the decoded key.
    return key && key->size() == 32;
}

}  // namespace

QuelvoUpdater::QuelvoUpdater(UpdaterPlatform platform) : platform_(std::move(platform)) {}

QuelvoUpdater::~QuelvoUpdater() {
    // The connected lambdas hold this, so they are cut off before the members they use are
    // destroyed.
    for (sigc::connection& connection : observation_) connection.disconnect();
}

void QuelvoUpdater::attach(const std::shared_ptr<QuelvoModel>& model, const InfoDictionary& info) {
    if (!model_.expired()) return;
    model_ = model;
    configuration_ = info;
    // This and the two returns below leave controller_ null, configured_ false and message_ at its
    // initial text, so check answers with that text instead of starting anything.
    if (model->features().layoutPreview) return;
    if (!BetaConfiguration::validFeed(info.string(BetaConfiguration::feedKey)) || !validKey(info)) {
        return;
    }
    if (info.contains("QuelvoUpdateChannel") && !BetaConfiguration::validCandidateUpdater(info)) {
        return;
    }
    SoftwareUpdaterSettings settings{*info.string(BetaConfiguration::feedKey),
                                     *base64::decode(*info.string(BetaConfiguration::publicKeyKey)),
                                     info.string("CFBundleVersion").value_or(""),
                                     hostArchitecture(),
                                     platform_.executable,
                                     platform_.arguments};
    controller_ =
        std::make_unique<SoftwareUpdater>(platform_.main, platform_.transport, platform_.workers,
                                          std::move(settings), *this, platform_.relaunch);
    observation_.push_back(
        controller_->sessionInProgressChanged().connect([this] { followSession(); }));
    observation_.push_back(
        controller_->reported().connect([this](const std::string& text) { showReport(text); }));
    configured_ = startFramework();
    message_ = configured_ ? started : couldNotStart;
    changed_.emit();
}

bool QuelvoUpdater::startFramework() {
    try {
        controller_->start();
        return true;
    } catch (const UpdateError&) {
        // Becomes a flag so that attach can still finish, show couldNotStart and announce the
        // change.
        return false;
    }
}

// The framework reports on the main thread already.
void QuelvoUpdater::followSession() {
    activity_.sessionInProgress = controller_->sessionInProgress();
    // install in SoftwareUpdater closes its session right after willInstall; the committed flag
    // keeps the model marked through that gap until the relaunch or an abort.
    setSessionActive(activity_.sessionInProgress || activity_.installationCommitted);
}

void QuelvoUpdater::setSessionActive(bool active) {
    if (auto model = model_.lock()) model->broadcast().setUpdateSessionActive(active);
}

// The framework has no window of its own: what it tells the operator becomes the notice.
void QuelvoUpdater::showReport(const std::string& text) {
    if (auto model = model_.lock()) model->notices().post(NoticeSource::updater, text);
}

bool QuelvoUpdater::busy(const QuelvoModel& model) const {
    return UpdateSafety::of(model).any();
}

bool QuelvoUpdater::idle() const {
    const auto model = model_.lock();
    // A model that is gone counts as not idle, so nothing is installed without a model to ask.
    return model && !busy(*model);
}

void QuelvoUpdater::requireIdle() const {
    // The throw is the veto: SoftwareUpdater catches it, cleans up and ends the session.
    if (!idle()) throw UpdateError(safetyDomain, 1, busyError);
}

bool QuelvoUpdater::canCheck() const {
    const auto model = model_.lock();
    return configured_ && model && !busy(*model) &&
           !model->broadcast().updateSessionActive().get() && controller_ &&
           controller_->canCheckForUpdates();
}

void QuelvoUpdater::check() {
    const auto model = model_.lock();
    if (!model) return;
    // After a commit the model's session flag stays true, so canCheck refuses a second check while
    // an update waits for its relaunch.
    if (!canCheck()) {
        model->notices().post(NoticeSource::updater, busy(*model) ? busyNotice : message_);
        return;
    }
    // Marked before the call, so the model is already held when the first request leaves.
    activity_.sessionInProgress = true;
    setSessionActive(true);
    controller_->checkForUpdates();
    // The controller may refuse at once without signalling a change, in which case followSession
    // never runs and the mark has to be taken back here.
    if (!controller_->sessionInProgress()) {
        activity_.sessionInProgress = false;
        setSessionActive(activity_.installationCommitted);
    }
}

void QuelvoUpdater::installWhenIdle() {
    const auto model = model_.lock();
    if (!model) return;
    if (idle() && pendingInstall_) {
        setSessionActive(true);
        // Moved out and cleared before it is called, because success replaces the process and
        // failure comes back through abortedWithError, which resets these same fields. Listeners
        // are told first for the same reason.
        auto install = std::move(pendingInstall_);
        pendingInstall_ = nullptr;
        restartPending_ = false;
        changed_.emit();
        install();
        return;
    }
    if (busy(*model)) {
        model->notices().post(NoticeSource::updater, busyNotice);
    } else {
        // Nothing is pending and nothing is busy, so an earlier "busy" or "ready" notice no longer
        // applies.
        model->notices().clear(NoticeSource::updater);
    }
}

void QuelvoUpdater::mayPerformCheck() {
    requireIdle();
}

void QuelvoUpdater::mayProceed(const UpdateItem& item) {
    requireIdle();
    if (!configuration_.contains("QuelvoUpdateChannel")) return;
    if (!BetaConfiguration::acceptsCandidateUpdate(item.url, item.build, item.channel,
                                                   configuration_)) {
        throw UpdateError(safetyDomain, 2, notNewerError);
    }
}

std::set<std::string> QuelvoUpdater::allowedChannels() const {
    // The candidate channel wins over beta. An empty set still lets through updates that name no
    // channel, as offeredHere in SoftwareUpdater shows.
    if (configuration_.string("QuelvoUpdateChannel") == "candidate") return {"candidate"};
    if (configuration_.string("QuelvoReleaseChannel") == "beta") return {"beta"};
    return {};
}

void QuelvoUpdater::commitInstallation() {
    activity_.installationCommitted = true;
    setSessionActive(true);
}

void QuelvoUpdater::willInstall(const UpdateItem&) {
    commitInstallation();
}

void QuelvoUpdater::abortedWithError(const UpdateError&) {
    // Also drops a commitment, since a failed switch or relaunch arrives here too; without this
    // the model would stay marked and canCheck would refuse from then on.
    activity_ = {};
    pendingInstall_ = nullptr;
    restartPending_ = false;
    setSessionActive(false);
    changed_.emit();
}

bool QuelvoUpdater::postponeRelaunch(std::function<void()> relaunch) {
    commitInstallation();
    // Asked again at this point because work may have begun during the download. False tells the
    // caller to relaunch now; true means this object keeps the function.
    if (idle()) return false;
    pendingInstall_ = std::move(relaunch);
    restartPending_ = true;
    if (auto model = model_.lock()) model->notices().post(NoticeSource::updater, readyNotice);
    changed_.emit();
    return true;
}

}  // namespace quelvo
