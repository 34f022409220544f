/*
 * Builds the model's parts and wires them to each other and to the outside dependencies. Many
 * parts need one another in a circle, so the constructor hands out references to members that are
 * not made yet, and those may be stored but not used until construction is over. The helper
 * functions choose between a body supplied by the caller and the model's own, wrapped in a lambda
 * that looks up its part only when called. The health history gets its readings in the same
 * delayed way.
 */
#include "model/QuelvoModelParts.hpp"

#include <utility>

namespace quelvo {
namespace {

ReplayControls::ThumbnailLoader thumbnailLoaderOf(const QuelvoModel::Dependencies& dependencies) {
    // A supplied loader wins outright, and the worker pool is then not used for thumbnails by this
    // path.
    if (dependencies.loadThumbnail) return dependencies.loadThumbnail;
    // Naming the pool first makes the lambda refer to the pool itself and not to the dependencies
    // argument. The loader outlives this function, so the pool must outlive the loader.
    WorkerPool& workers = dependencies.workers;
    return [&workers](std::filesystem::path file, bool still) {
        return readReplayThumbnail(workers, std::move(file), still);
    };
}

// The bodies below run only after construction, when the parts they call exist.
OutputControl::AdHocStart adHocStartOf(const QuelvoModel::Dependencies& dependencies,
                                       AdHocBroadcastStart& start) {
    if (dependencies.adHocStart) return dependencies.adHocStart;
    // Captures a reference to a part declared long after the output that receives this function.
    // Only its address is taken now; calling the result inside the constructor would run on an
    // object that does not exist yet.
    return [&start](AdHocBroadcast broadcast, PublishDestination destination,
                    OutputControl::StartTicket ticket) {
        return start.run(std::move(broadcast), std::move(destination), std::move(ticket));
    };
}

// Chooses what starts a relay broadcast: the supplied body, or the relay part's own start. The
// output stores the result while it is being made, well before the relay is, so it must only keep
// it at that point.
OutputControl::RelayStart relayStartOf(const QuelvoModel::Dependencies& dependencies,
                                       RelayTest& relay) {
    if (dependencies.relayStart) return dependencies.relayStart;
    return
        [&relay](RelayResolvedSession session, Uuid revision, OutputControl::StartTicket ticket) {
            return relay.start(std::move(session), revision, std::move(ticket));
        };
}

// Chooses the relay checks in the same way for the preflight checks. Those are also made before
// the relay, so the default body must wait for a call made after construction.
PreflightChecks::RelayChecks relayChecksOf(const QuelvoModel::Dependencies& dependencies,
                                           RelayTest& relay) {
    if (dependencies.relayChecks) return dependencies.relayChecks;
    return [&relay](RelayResolvedSession session, Uuid revision) {
        // The session is moved on, as the lambda received its own copy, while the revision passes
        // through unchanged.
        return relay.check(std::move(session), revision);
    };
}

}  // namespace

// Members are made in the order of their declaration, whatever the order written here. Values read
// on the spot must come from parts already made: scores asks content and loading, content asks
// program, and modelDiagnostics asks program. Moving one of these ahead of its source would read
// an unmade object. The dependencies dereferenced here, such as the engine, publisher, clocks and
// YouTube control, must not be null; those passed as pointers may have their own rule. Scoreboard
// diagnostics need both the "private-next-pilot" channel and a true flag, so a missing flag leaves
// them off.
QuelvoModel::Parts::Parts(Dependencies dependencies)
    : deps(std::move(dependencies)),
      features(BuildFeatures::of(deps.info)),
      relaySetup(RelayTestSetup::read(deps.relayPairing.get(), deps.info)),
      broadcast(relaySetup.testMode()),
      program({deps.main, *deps.engine, deps.permission, *deps.pregame, broadcast,
               notices.slot(NoticeSource::program), tasks.get_token(), output, inputs, content,
               storage, checks, localScoring, recordings}),
      output({deps.main, *deps.engine, *deps.publisher, *deps.wallClock, broadcast,
              notices.slot(NoticeSource::output), window, program, content, storage, scores,
              youtube, checks, relaySetup.configuration.has_value(), adHocStartOf(deps, adHocStart),
              relayStartOf(deps, relay)}),
      inputs(*deps.engine, *deps.defaults, *deps.devices, program),
      content({deps.main, *deps.engine, *deps.defaults, *deps.pregame, broadcast,
               notices.slot(NoticeSource::waitingScreen), window, program.status(),
               *deps.continuousClock, *deps.wallClock,
               deps.info.string("QuelvoReleaseChannel") == "private-next-pilot" &&
                   deps.info.boolean("QuelvoScoreboardDiagnosticsEnabled").value_or(false),
               scores}),
      storage(deps.main, deps.workers, deps.storageReader, deps.recordingRoot),
      desktop({broadcast, storage, notices.slot(NoticeSource::files), *deps.urlOpener,
               deps.revealer.get(), StreamingEndpoints::fromInfo(deps.info)}),
      banner({deps.main, *deps.engine, content, *deps.continuousClock}),
      loading({deps.main,
               *deps.engine,
               deps.info,
               *deps.wallClock,
               broadcast,
               notices,
               notices.slot(NoticeSource::loading),
               program,
               output,
               checks,
               youtube,
               content,
               scores,
               banner,
               deps.loaders,
               rehearsal,
               rehearsals,
               localScoring,
               relaySetup,
               relay,
               features,
               reset}),
      scores({deps.main, broadcast, content, deps.loaders, *deps.wallClock,
              content.diagnosticsEnabled(), loading.gameLoading()}),
      youtube({deps.main, broadcast, notices.slot(NoticeSource::youtube), window, output,
               *deps.youtube, *deps.wallClock, *deps.publisher, messages, loading}),
      checks({deps.main, broadcast, notices.slot(NoticeSource::checks), program, output, inputs,
              content, storage, scores, youtube, loading, features,
              relaySetup.configuration.has_value(), relaySetup.configurationInvalid,
              relayChecksOf(deps, relay)}),
      checklist({broadcast, youtube, checks, program, output, inputs}),
      rehearsal({deps.main, *deps.engine, broadcast, notices.slot(NoticeSource::rehearsal), window,
                 content, scores, rehearsals, deps.loaders, loading}),
      clips({deps.main, deps.workers, *deps.engine, broadcast, notices.slot(NoticeSource::clips),
             program, content, deps.recordingRoot, deps.fileChooser}),
      replays({deps.main, deps.workers, *deps.engine, broadcast,
               notices.slot(NoticeSource::replays), program, deps.fileChooser, deps.revealer,
               thumbnailLoaderOf(deps), deps.recordingRoot}),
      clocks({deps.main, content, deps.clockReader, content.diagnosticsEnabled()}),
      recordings(deps.main, deps.workers, deps.recordingRoot),
      rehearsals(QuelvoScoringRehearsal::read(deps.info)),
      health({deps.main, broadcast, notices.slot(NoticeSource::health), scores, loading, rehearsals,
              deps.info, deps.healthReporter, deps.healthJournal}),
      power(deps.workers, deps.main.clock()),
      healthHistory({deps.main, program, output, health, inputs, storage, readings()}),
      modelDiagnostics({deps.main, *deps.wallClock, deps.info,
                        notices.slot(NoticeSource::diagnostics), program, output, scores, clocks,
                        content, storage, health, healthHistory, diagnostics, freezeMarks, power,
                        program.captureAuthorizations(), deps.fileChooser}),
      cleanup({deps.main, deps.workers, storage, broadcast, program, output, checks, healthHistory,
               content, clips, deps.trash}),
      localScoring({deps.main, broadcast, notices.slot(NoticeSource::localScoring), program,
                    content, scores, deps.info, *deps.urlOpener, *deps.wallClock,
                    deps.scorekeeperResources, deps.openScoringStore, deps.localScoringStore,
                    deps.fileChooser, features}),
      messages({deps.main, broadcast, notices, program, inputs, content, storage, clocks, health,
                scores, localScoring, output, checks, youtube, checklist}),
      adHocStart({output, broadcast, notices.slot(NoticeSource::output), inputs, *deps.publisher}),
      cancel({deps.main, tasks.get_token(), *deps.pregame, broadcast,
              notices.slot(NoticeSource::reset), program, inputs, output, checks, youtube, messages,
              reset, recordings}),
      relay({deps.main, *deps.engine, *deps.publisher, broadcast, notices.slot(NoticeSource::relay),
             program, inputs, content, storage, loading, scores, checks, output,
             *deps.continuousClock, deps.relayPairing.get(), relaySetup}),
      reset({*deps.engine, *deps.pregame, notices, broadcast, program,   checks,  clocks,
             freezeMarks,  localScoring,  window,  output,    rehearsal, content, clips,
             loading,      banner,        scores,  youtube,   relay,     inputs,  messages}) {}

// Read only once the parts are made.
BroadcastHealthHistory::Readings QuelvoModel::Parts::readings() {
    // This runs while healthHistory is being made, one step before modelDiagnostics, so the
    // lambdas capture this and look the parts up at each call. The link is circular:
    // modelDiagnostics holds the history, and the history reads its header, operations and
    // scoreboard trace back through here. The history must therefore not call a reading from its
    // own constructor.
    return {[this](WallTime now) { return modelDiagnostics.header(now); },
            [this](double at) { return modelDiagnostics.healthOperations(at); },
            [this] { return scores.diagnostics(); },
            [this] { return modelDiagnostics.scoreboardSnapshot(); },
            [this] { return power.current(); }};
}

}  // namespace quelvo
