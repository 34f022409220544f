/*
 * Checks how a request to quit is answered while the engine, a recording, an outgoing stream or an
 * update is under way. The coordinator replies at once, and later reports through hooks that it
 * wants to ask, has begun stopping or may end the application. A test sets the model's state,
 * makes the request, answers the alert if there is one and then lets the engine double complete
 * its stop. The quit hook must wait for that completion. The last test uses real journal and
 * outbox files to check that they are written before the quit ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../../model/HealthDoubles.hpp"
#include "../../model/ModelHarness.hpp"
#include "../../model/ScriptedEngine.hpp"
#include "model/BroadcastState.hpp"
#include "model/OutputControl.hpp"
#include "peers/HealthJournalLines.hpp"
#include "peers/TemporaryFolder.hpp"
#include "views/shell/QuitCoordinator.hpp"

namespace quelvo::shell_test {
namespace {

using Reply = QuitCoordinator::Reply;

// The coordinator over a model of doubles, with every alert, stop and final answer written down.
class QuitTest : public ::testing::Test {
  protected:
    QuitTest() {
        harness.model();
        coordinator.attach(harness.sharedModel(), harness.engine);
    }

    void report(bool running, bool recording, bool finalizing) {
        EngineStatus status;
        status.running = running;
        status.recording = recording;
        status.finalizing = finalizing;
        harness.report(status);
    }
    // The state is written straight into the model, so the coordinator sees an outgoing stream
    // without a publisher running.
    void sending() {
        PublisherStatus status;
        status.state = "sending";
        setForTest(harness.model().output().publisherStatus(), status);
    }
    // Judged from the calls the engine double wrote down; it becomes true when the stop is asked
    // for, not when it has completed.
    bool engineStopped() const { return !harness.engine->callsStartingWith("stop").empty(); }
    // The engine's completion arrives on its own side and is moved to the main executor.
    void finishEngineStop() {
        harness.engine->stopCompletion(Outcome<void>());
        harness.main.runUntilIdle();
    }

    model_test::ModelHarness harness;
    std::vector<QuitCoordinator::QuitAlert> alerts;
    // Holds the reply of the latest alert, so a test can look at things while the alert is open
    // and decide later. It is empty until an alert has been raised.
    std::function<void(bool)> answer;
    int stoppings = 0;
    int quits = 0;
    // Declared last so that the executor, the counters and the lists its hooks write to exist
    // before it and outlive it.
    QuitCoordinator coordinator{
        harness.main,
        {[this](const QuitCoordinator::QuitAlert& alert, std::function<void(bool)> reply) {
             alerts.push_back(alert);
             answer = std::move(reply);
         },
         [this] { ++stoppings; }, [this] { ++quits; }}};
};

// Work without output is stopped without a question, while a stream that is sending or starting
// needs consent. An update session alone changes nothing, but beside a running program it refuses
// the quit: running with the update gives cancel, and the update with nothing busy gives now.
TEST_F(QuitTest, EachKindOfWorkUnderWayGetsItsAnswer) {
    struct Case {
        const char* name;
        bool running, recording, finalizing, publishing, outputStarting, updateSession;
        Reply reply;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, Reply::now},
        {"program", true, false, false, false, false, false, Reply::later},
        {"recording", false, true, false, false, false, false, Reply::later},
        {"finalizing", false, false, true, false, false, false, Reply::later},
        {"sending", true, false, false, true, false, false, Reply::asking},
        {"output starting", true, false, false, false, true, false, Reply::asking},
        {"update beside the program", true, false, false, false, false, true, Reply::cancel},
        {"update with nothing busy", false, false, false, false, false, true, Reply::now},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model and coordinator for each row, because a request answered with later leaves a
        // stop under way that would colour the next row.
        model_test::ModelHarness fresh;
        QuitCoordinator::Hooks hooks{
            [](const QuitCoordinator::QuitAlert&, std::function<void(bool)>) {}, [] {}, [] {}};
        QuitCoordinator subject(fresh.main, hooks);
        subject.attach(fresh.sharedModel(), fresh.engine);
        EngineStatus status;
        status.running = c.running;
        status.recording = c.recording;
        status.finalizing = c.finalizing;
        fresh.report(status);
        if (c.publishing) {
            PublisherStatus publisher;
            publisher.state = "sending";
            setForTest(fresh.model().output().publisherStatus(), publisher);
        }
        setForTest(fresh.model().output().outputStarting(), c.outputStarting);
        fresh.model().broadcast().setUpdateSessionActive(c.updateSession);
        EXPECT_EQ(subject.request(), c.reply);
    }
}

// The alert and stopping hooks are left empty, so this path has to end without using either. The
// quit hook runs inside the request, with no turn of the executor.
TEST_F(QuitTest, NoModelYetQuitsAtOnce) {
    int ended = 0;
    QuitCoordinator early(harness.main, {nullptr, nullptr, [&] { ++ended; }});
    EXPECT_EQ(early.request(), Reply::now);
    EXPECT_EQ(ended, 1);
}

TEST_F(QuitTest, AProgramWithoutOutputStopsInOrderAndEndsOnceAfterTheEngine) {
    report(true, true, false);
    EXPECT_EQ(coordinator.request(), Reply::later);
    EXPECT_TRUE(alerts.empty());
    // The stop is sent during the request itself, before the executor is run again.
    EXPECT_TRUE(engineStopped());
    EXPECT_EQ(stoppings, 1);
    EXPECT_EQ(quits, 0);

    // Ctrl+Q, the window's close button and a second signal wait for the same answer.
    EXPECT_EQ(coordinator.request(), Reply::later);
    EXPECT_EQ(coordinator.request(), Reply::later);
    // Repeated requests join the stop already under way: the engine is told once and the stopping
    // hook ran once.
    EXPECT_EQ(harness.engine->callsStartingWith("stop").size(), 1u);
    EXPECT_EQ(stoppings, 1);

    finishEngineStop();
    EXPECT_EQ(quits, 1);
}

TEST_F(QuitTest, TheHealthHistoryIsFlushedAndTheQuitEndsOnlyOnceTheEngineHasStopped) {
    report(true, true, false);
    ASSERT_EQ(coordinator.request(), Reply::later);
    // Lets the background work finish first, so the zero below shows that the quit is held by the
    // engine alone.
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(quits, 0) << "the engine has not answered yet";

    finishEngineStop();
    // The flush may still have work after the engine's answer, so the workers are settled again
    // before the count is read.
    ASSERT_TRUE(harness.settleWorkers());
    EXPECT_EQ(quits, 1);
}

TEST_F(QuitTest, KeepBroadcastingLeavesEverythingRunning) {
    report(true, true, false);
    sending();
    ASSERT_EQ(coordinator.request(), Reply::asking);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "Stop publishing and quit Quelvo?");
    EXPECT_EQ(alerts[0].detail,
              "This stops your outgoing stream. Local recording will be finalized before "
              "quitting. Confirm the event's status in YouTube Studio.");

    // Ctrl+Q while the alert is open shows no second alert.
    EXPECT_EQ(coordinator.request(), Reply::cancel);
    EXPECT_EQ(alerts.size(), 1u);

    // Declining clears the open question as well as leaving the engine alone; otherwise the next
    // request would still be answered with cancel.
    answer(false);
    EXPECT_FALSE(engineStopped());
    EXPECT_FALSE(coordinator.terminating());
    EXPECT_EQ(quits, 0);

    // Asked again later, it asks again.
    EXPECT_EQ(coordinator.request(), Reply::asking);
    EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(QuitTest, StopAndQuitStopsTheEngineThenEnds) {
    report(true, false, false);
    sending();
    ASSERT_EQ(coordinator.request(), Reply::asking);
    answer(true);
    EXPECT_TRUE(coordinator.terminating());
    EXPECT_TRUE(engineStopped());
    // Consent has been given, so a further request waits with the first one and raises no second
    // alert.
    EXPECT_EQ(coordinator.request(), Reply::later);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(quits, 0);
    finishEngineStop();
    EXPECT_EQ(quits, 1);
}

TEST_F(QuitTest, AModelGoneBeforeTheEngineAnsweredEndsTheQuitWithoutIt) {
    auto going = std::make_unique<model_test::ModelHarness>();
    // A copy kept by the test, so the engine can still answer after the harness that made it is
    // gone.
    const auto engine = going->engine;
    // Runs on the fixture's executor and not on that of the harness about to go, so the late
    // completion still has somewhere to arrive.
    QuitCoordinator subject(harness.main, {nullptr, [] {}, [this] { ++quits; }});
    subject.attach(going->sharedModel(), engine);
    EngineStatus status;
    status.running = true;
    going->report(status);
    ASSERT_EQ(subject.request(), Reply::later);
    // The model goes between the stop request and its completion. The coordinator must neither
    // touch it afterwards nor wait for it forever.
    going.reset();
    engine->stopCompletion(Outcome<void>());
    harness.main.runUntilIdle();
    EXPECT_EQ(quits, 1);
    // Asked again, nothing is left to wait for.
    EXPECT_EQ(subject.request(), Reply::now);
    // The quit hook runs for this request too, so a caller must allow for more than one call in
    // this state.
    EXPECT_EQ(quits, 2);
}

// What was on disk when the application was let go.
struct AtQuit {
    // Starts at a value no real count has, so a snapshot that was never filled cannot pass for
    // zero pending writes.
    std::int64_t pendingWrites = -1;
    std::size_t queuedReports = 0;
    std::vector<std::string> journal;
};

TEST(QuitHealthTest, TheQuitEndsOnlyAfterThePendingReportAndTheJournalAreOnDisk) {
    peers::TemporaryFolder recording;
    model_test::ModelHarness harness;
    // Goes before the harness, so the reporter goes with the model, while the executors run.
    model_test::HealthObjects health;
    harness.healthJournal = health.journalFactory();
    harness.healthReporter = health.reporterFactory(harness);
    // Empty until the quit hook has run, which also makes it the condition the test waits for.
    std::optional<AtQuit> atQuit;
    QuitCoordinator coordinator(
        harness.main, {[](const QuitCoordinator::QuitAlert&, std::function<void(bool)>) {}, [] {},
                       [&] {
                           AtQuit seen;
                           seen.pendingWrites = health.reporter->pendingWrites();
                           for (const auto& file :
                                std::filesystem::directory_iterator(health.outboxFolder.path())) {
                               // The comparison adds one for a JSON file and nothing for other
                               // entries.
                               seen.queuedReports += file.path().extension() == ".json";
                           }
                           for (const auto& line : peers::healthJournalLines(
                                    recording.path() / "health-history.jsonl")) {
                               seen.journal.push_back(line["kind"]);
                           }
                           atQuit = seen;
                       }});
    coordinator.attach(harness.sharedModel(), harness.engine);

    EngineStatus status = harness.healthyStatus();
    status.recording = true;
    // The journal read in the quit hook is looked for in this folder.
    status.recordingDirectory = recording.path();
    harness.report(status);
    // A school's session with a problem report on its way to the outbox.
    SchoolHealthReporter& reporter = *health.reporter;
    reporter.enabled = true;
    reporter.begin(model_test::reportingSchool(), Uuid::random(), harness.wallClock->now());
    QuelvoHealthPoint point(harness.wallClock->now());
    point.operations = QuelvoHealthOperations();
    point.operations->incidentSequence = 1;
    reporter.append(point);
    ASSERT_TRUE(reporter.reportIncident(harness.wallClock->now()));
    // Makes sure something is still unwritten when the quit is requested; with nothing pending the
    // test would show nothing about waiting.
    ASSERT_GE(reporter.pendingWrites(), 1);

    EXPECT_EQ(coordinator.request(), Reply::later);
    harness.engine->stopCompletion(Outcome<void>());
    ASSERT_TRUE(harness.settleUntil([&] { return atQuit.has_value(); }));
    EXPECT_EQ(atQuit->pendingWrites, 0);
    // The incident's report and the last one, closed by the quit.
    EXPECT_EQ(atQuit->queuedReports, 2u);
    // The order matters: the quit's own entry is the last line and is already on disk when the
    // hook runs.
    EXPECT_EQ(atQuit->journal, (std::vector<std::string>{"start", "sample", "app_quit"}));
}

}  // namespace
}  // namespace quelvo::shell_test
