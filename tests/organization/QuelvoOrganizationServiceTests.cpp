#include "organization/QuelvoOrganizationService.hpp"

#include <gtest/gtest.h>

#include "organization/OrganizationFixtures.hpp"
#include "organization/TaskRunning.hpp"

namespace quelvo {
namespace {

using testing::credentialFor;
using testing::outcomeName;
using testing::runToEnd;

// A service that gives only what every service must: the optional requests keep their defaults.
class RequiredRequestsOnly final : public QuelvoOrganizationService {
  public:
    const Url& server() const override { return server_; }
    const QuelvoOrganizationBinding& binding() const override { return binding_; }
    Task<QuelvoOrganizationPending> begin(std::string,
                                          QuelvoOrganizationCapabilities) const override {
        co_return QuelvoOrganizationPending{};
    }
    Task<std::optional<QuelvoOrganizationCredential>> claim(
        QuelvoOrganizationPending) const override {
        co_return std::nullopt;
    }
    Task<QuelvoOrganizationStatus> status(QuelvoOrganizationCredential) const override {
        co_return QuelvoOrganizationStatus{};
    }
    Task<std::vector<QuelvoOrganizationGame>> games(QuelvoOrganizationCredential, SystemTime,
                                                    SystemTime) const override {
        co_return std::vector<QuelvoOrganizationGame>{};
    }
    Task<QuelvoScoringLease> lease(QuelvoOrganizationCredential, Uuid) const override {
        co_return QuelvoScoringLease{};
    }
    Task<QuelvoScoringResult> execute(QuelvoScoringLease, QuelvoScoringCommand) const override {
        co_return QuelvoScoringResult{};
    }

  private:
    Url server_ = *Url::parse("https://organization.example.test");
    QuelvoOrganizationBinding binding_ = testing::schoolBinding();
};

TEST(QuelvoOrganizationServiceTest, RequestsAServiceLeavesOutFailAsTheirDefaultsSay) {
    ManualExecutor executor;
    const RequiredRequestsOnly service;
    const QuelvoOrganizationServing& approvals = service;
    const QuelvoOrganizationScoringServing& scoring = service;
    const QuelvoOrganizationCredential credential =
        credentialFor("https://organization.example.test");

    EXPECT_EQ(outcomeName(runToEnd(executor, approvals.upgrade(credential, "Booth", {}))),
              "unavailable");
    EXPECT_EQ(outcomeName(runToEnd(executor, approvals.acknowledge(credential))), "unavailable");
    EXPECT_EQ(
        outcomeName(runToEnd(executor, scoring.snapshot(credential, testing::schoolResource))),
        "unauthorized");
    // The required ones stay the service's own.
    EXPECT_EQ(outcomeName(runToEnd(executor, approvals.claim({}))), "ok");
    EXPECT_EQ(&approvals.server(), &scoring.server());
}

}  // namespace
}  // namespace quelvo
