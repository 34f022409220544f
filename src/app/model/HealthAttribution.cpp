#include "model/HealthAttribution.hpp"

#include <utility>

#include "platform/UserFolders.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {

HealthAttribution::HealthAttribution(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](HealthAttribution*) {}) {}

HealthAttribution::~HealthAttribution() = default;

std::vector<QuelvoOrganizationScope> HealthAttribution::configuredScopes() const {
    try {
        return QuelvoOrganizationScope::read(deps_.info);
    } catch (const std::exception&) {
        return {};
    }
}

// The rehearsal counts once a score of its own game has been read.
std::optional<QuelvoOrganizationScope> HealthAttribution::rehearsalScope() const {
    const BroadcastState& b = deps_.broadcast;
    if (!b.scoringRehearsalSelected().get() || deps_.loading.gameLoading().get())
        return std::nullopt;
    const std::optional<QuelvoScoringRehearsal>& rehearsal = deps_.rehearsals.current();
    const auto& latest = deps_.scores.latestGame().get();
    if (!rehearsal || !latest || latest->id != rehearsal->gameID) {
        return std::nullopt;
    }
    return rehearsal->scope;
}

std::optional<QuelvoOrganizationScope> HealthAttribution::healthReportScope() const {
    const BroadcastState& b = deps_.broadcast;
    if (b.adHocSession()->has_value()) return std::nullopt;
    if (auto scope = rehearsalScope()) return scope;
    if (!b.gameSession()->has_value()) return std::nullopt;
    if (deps_.scores.privateBroadcastScope()) return deps_.scores.privateBroadcastScope();
    return QuelvoOrganizationScope::select(configuredScopes(), *b.gameSession().get());
}

std::optional<Uuid> HealthAttribution::healthReportGameID() const {
    if (!healthReportScope()) return std::nullopt;
    const BroadcastState& b = deps_.broadcast;
    if (b.scoringRehearsalSelected().get()) {
        const std::optional<QuelvoScoringRehearsal>& rehearsal = deps_.rehearsals.current();
        if (!rehearsal) return std::nullopt;
        return rehearsal->gameID;
    }
    if (!b.gameSession()->has_value()) return std::nullopt;
    return b.gameSession().get()->game.id;
}

std::filesystem::path HealthAttribution::standardOutbox() {
    return UserFolders::dataFolder() / "Zorvanta Quelvo" / "HealthOutbox" / "";
}

SchoolHealthReporter* HealthAttribution::schoolHealthReporter() {
    if (reporter_ || !deps_.makeReporter) return reporter_.get();
    reporter_ = deps_.makeReporter(standardOutbox());
    reporter_->enabled = deps_.info.boolean("QuelvoHealthReportingEnabled").value_or(false);
    reporter_->scopes = configuredScopes();
    const WeakOwner<HealthAttribution> owner(self_);
    reporter_->issue = owner.bind([](HealthAttribution& health, std::optional<std::string> text) {
        health.remoteHealthIssue_.assign(std::move(text));
    });
    reporter_->incidentStatus = owner.bind([](HealthAttribution& health, std::string text) {
        health.problemReportStatus_.assign(text);
        health.deps_.notice.post(std::move(text));
    });
    return reporter_.get();
}

void HealthAttribution::beginHistory() {
    healthHistoryIssue_.assign(std::nullopt);
    healthIncidentSequence_ = 0;
    problemReportStatus_.assign(std::nullopt);
}

BroadcastHealthJournal* HealthAttribution::healthJournal() {
    if (journal_ || !deps_.makeJournal) return journal_.get();
    Executor& main = deps_.main;
    const WeakOwner<HealthAttribution> owner(self_);
    journal_ = deps_.makeJournal([owner, &main] {
        owner.post(main, [](HealthAttribution& health) {
            health.healthHistoryIssue_.assign(std::string(historyNotSaved));
        });
    });
    return journal_.get();
}

std::int64_t HealthAttribution::reportsPendingWrites() const {
    return reporter_ ? reporter_->pendingWrites() : 0;
}

}  // namespace quelvo
