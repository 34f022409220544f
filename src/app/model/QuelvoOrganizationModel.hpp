#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Published.hpp"
#include "organization/QuelvoOrganizationClient.hpp"
#include "organization/QuelvoOrganizationVault.hpp"
#include "platform/Clock.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// This device's approval for one organization, from the request through the wait for an
// administrator to the confirmed approval and its games. Lives on the main executor; every
// operation ends without failing outward and says what happened in `message`. Work that
// `suspend`, `forget` or a new operation disregards ends without touching anything more.
class QuelvoOrganizationModel : public std::enable_shared_from_this<QuelvoOrganizationModel> {
  public:
    struct State {
        enum class Kind { idle, saved, requesting, waiting, connected, denied };
        Kind kind = Kind::idle;
        // The approval code while waiting, the organization's name once connected.
        std::string text;

        static State idle() { return {Kind::idle, ""}; }
        static State saved() { return {Kind::saved, ""}; }
        static State requesting() { return {Kind::requesting, ""}; }
        static State waiting(std::string code) { return {Kind::waiting, std::move(code)}; }
        static State connected(std::string name) { return {Kind::connected, std::move(name)}; }
        static State denied() { return {Kind::denied, ""}; }
        friend bool operator==(const State&, const State&) = default;
    };

    // Where ending video events may be asked for: the durable server's origin and its schools.
    struct YouTubeEndingScope {
        std::string durableServer;
        std::vector<Uuid> durableSchoolIDs;

        static YouTubeEndingScope standard();
    };

    using Sleep = std::function<Task<void>(Nanoseconds)>;

    static constexpr Nanoseconds pollInterval = std::chrono::seconds(3);
    static constexpr std::chrono::seconds gamesWindow{1'209'600};
    static const QuelvoOrganizationCapabilities requestedCapabilities;

    // `storage` and `now` must outlive the model. `sleep` defaults to a sleep on the executor
    // the awaiting task runs on, which fails as soon as that task is cancelled.
    static std::shared_ptr<QuelvoOrganizationModel> make(
        QuelvoOrganizationClient client, const RelayCredentialStorage& storage, bool loadCatalog,
        const WallClock& now, Sleep sleep = {},
        YouTubeEndingScope youTubeEnding = YouTubeEndingScope::standard());

    // What the name field shows before `start` may be asked: the service would refuse the
    // name, which `start` alone can only report as a failed request.
    static std::optional<std::string> nameProblem(std::string_view name);

    const Published<State>& state() const { return state_; }
    const Published<bool>& busy() const { return busy_; }
    const Published<std::optional<std::string>>& message() const { return message_; }
    const Published<std::vector<QuelvoOrganizationGame>>& games() const { return games_; }
    const Published<std::optional<QuelvoOrganizationGame>>& selectedGame() const {
        return selectedGame_;
    }
    const Published<QuelvoOrganizationCapabilities>& capabilities() const { return capabilities_; }
    const Published<bool>& hasSavedApproval() const { return hasSavedApproval_; }

    const QuelvoOrganizationBinding& binding() const { return client_.binding(); }
    bool includesYouTubeEnding() const;
    QuelvoOrganizationCapabilities broadcastApprovalCapabilities() const;
    bool needsBroadcastApproval() const;

    Task<void> restore();
    Task<void> refresh();
    Task<void> start(std::string name);
    Task<void> requestBroadcastApproval(std::string name);
    Task<void> requestYouTubeEndingApproval(std::string name);
    // Claims at once, then again 3 s after each claim ended, while the request is pending.
    Task<void> waitForApproval();
    Task<void> poll();
    void select(const Uuid& eventId);
    void suspend();
    void forget();

  private:
    class BusyWhile;
    // The one request of an approval operation; it may fail before it sends anything.
    using ApprovalRequest = std::function<Task<QuelvoOrganizationPending>()>;
    using Failed = std::function<void()>;

    QuelvoOrganizationModel(QuelvoOrganizationClient client, const RelayCredentialStorage& storage,
                            bool loadCatalog, const WallClock& now, Sleep sleep,
                            YouTubeEndingScope youTubeEnding);

    void invalidate();
    bool current(std::uint64_t generation) const { return generation == generation_; }
    State restingState() const;
    void clearWork();
    void refreshFailed(const std::exception_ptr& failure);
    void claimFailed(const std::exception_ptr& failure);
    void dropPending(std::string message);
    void restoreFailed(const std::exception_ptr& failure);
    // Requesting while `ask` runs, then waiting with the code; `failed` when it fails, if current.
    Task<void> requestApproval(ApprovalRequest ask, Failed failed);
    void requestFailed(State state, const char* text);

    QuelvoOrganizationClient client_;
    QuelvoOrganizationVault vault_;
    bool loadCatalog_;
    const WallClock* now_;
    Sleep sleep_;
    YouTubeEndingScope youTubeEnding_;

    Published<State, QuelvoOrganizationModel> state_{State::idle()};
    Published<bool, QuelvoOrganizationModel> busy_{false};
    Published<std::optional<std::string>, QuelvoOrganizationModel> message_;
    Published<std::vector<QuelvoOrganizationGame>, QuelvoOrganizationModel> games_;
    Published<std::optional<QuelvoOrganizationGame>, QuelvoOrganizationModel> selectedGame_;
    Published<QuelvoOrganizationCapabilities, QuelvoOrganizationModel> capabilities_;
    Published<bool, QuelvoOrganizationModel> hasSavedApproval_{false};

    std::optional<QuelvoOrganizationCredential> credential_;
    std::optional<QuelvoOrganizationPending> pending_;
    std::uint64_t generation_ = 0;
};

}  // namespace quelvo
