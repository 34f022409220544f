#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "ModelHarness.hpp"
#include "model/HealthReporting.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::model_test {

// A school the reporter reports for.
inline QuelvoOrganizationScope reportingSchool() {
    return {"Northfield",
            {QuelvoOrganizationBinding::Kind::schools,
             *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")},
            *Url::parse("https://org.example.test")};
}

// Takes every report the reporter delivers.
inline Task<bool> takeDelivery(std::vector<QuelvoHealthOutbox::Item>* log,
                               QuelvoHealthOutbox::Item item) {
    log->push_back(std::move(item));
    co_return true;
}

// Factories of the real reporter (its outbox in a folder of the test, delivering to a log) and
// journal; they keep what they made, and count it.
struct HealthObjects {
    // What they keep runs on the harness's executors: a fixture that declares them before its
    // harness lets go of it first.
    void letGo() {
        reporter.reset();
        journal.reset();
    }
    SchoolHealthReporterFactory reporterFactory(ModelHarness& harness) {
        return [this, &harness](std::filesystem::path outbox) {
            ++reportersMade;
            reporterOutbox = outbox;
            reporter = std::make_shared<SchoolHealthReporter>(SchoolHealthReporter::Dependencies{
                harness.main, harness.workers, *harness.wallClock, outboxFolder.path(), nullptr,
                nullptr, "7", "x86_64",
                [this](QuelvoHealthOutbox::Item item) { return takeDelivery(&delivered, item); }});
            return reporter;
        };
    }
    BroadcastHealthJournalFactory journalFactory() {
        return [this](BroadcastHealthJournal::Completion onFailure) {
            ++journalsMade;
            failure = onFailure;
            journal = std::make_shared<BroadcastHealthJournal>(std::move(onFailure));
            return journal;
        };
    }

    peers::TemporaryFolder outboxFolder;
    std::filesystem::path reporterOutbox;
    std::vector<QuelvoHealthOutbox::Item> delivered;
    std::shared_ptr<SchoolHealthReporter> reporter;
    std::shared_ptr<BroadcastHealthJournal> journal;
    // The journal's failure callback as the model gave it.
    BroadcastHealthJournal::Completion failure;
    int reportersMade = 0;
    int journalsMade = 0;
};

}  // namespace quelvo::model_test
