// Two figures of local scoring.
//
// A command through the local scoring store, for a saved game of 100, 1,000 and 10,000 plays:
// the lock, the read and check of the document, the shipped rules in their own process, the
// check of the new document and its atomic write with fsync. Median and p99 wall time per
// command, and CPU per command of this process and of the rules process (reaped at the end).
// Beside it, in the same run and on the same documents, the same commands with the rules
// evaluated in this process and the document written atomically: what the process, the lock
// and the checks cost.
//
// The rules process's start-up: spawning it and evaluating the shipped rules, beside evaluating
// them in a context of this process.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "ExchangeFigures.hpp"
#include "base/JsonWriter.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "scoring/LocalRulesContext.hpp"
#include "scoring/LocalRulesProcess.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"

namespace quelvo {
namespace {

using bench::measure;
using bench::report;
using nlohmann::json;

constexpr int commands = 50;
constexpr int starts = 20;
const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

std::string shippedRules() {
    return *AtomicFile::read(QUELVO_SOURCE_DIR "/share/zorvanta-quelvo/LocalScorekeeper/rules.js");
}

// A basketball game that has had `plays` plays, as the rules would have left it.
json playedGame(int plays) {
    json document{{"schema", 1},
                  {"rules", "live-local-v1"},
                  {"revision", plays},
                  {"deviceId", Uuid::random().lowerText()},
                  {"next_play", plays + 1},
                  {"game",
                   {{"id", game.lowerText()},
                    {"sport", "basketball"},
                    {"status", "live"},
                    {"team", {{"name", "Lions"}}},
                    {"opponent", "Bears"}}},
                  {"plays", json::array()},
                  {"history", json::array()}};
    for (int i = 1; i <= plays; ++i) {
        const std::string request = Uuid::random().lowerText();
        document["plays"].push_back({{"id", "play-" + std::to_string(i)},
                                     {"request_id", request},
                                     {"team", i % 2 ? "home" : "away"},
                                     {"points", 2},
                                     {"period", 1 + i * 4 / (plays + 1)}});
        document["history"].push_back({{"request_id", request},
                                       {"action", "add-play"},
                                       {"revision", i},
                                       {"play_id", "play-" + std::to_string(i)}});
    }
    return document;
}

json addPlay() {
    return {{"gameId", game.lowerText()},
            {"requestId", Uuid::random().lowerText()},
            {"action", "add-play"},
            {"payload", {{"team", "home"}, {"points", 3}}}};
}

void LocalScoringCommand(benchmark::State& state) {
    const int plays = int(state.range(0));
    for (auto _ : state) {
        peers::TemporaryFolder folder;
        const std::filesystem::path file = folder.path() / (game.lowerText() + ".json");
        AtomicFile::write(file, writeJson(playedGame(plays)));
        const double childrenBefore = bench::cpuSeconds(RUSAGE_CHILDREN);
        bench::Figures store;
        {
            ScriptedLocalScoringStore::Options options;
            options.rulesProgram = QUELVO_RULES_PROGRAM;
            options.deadline = std::chrono::seconds(60);
            ScriptedLocalScoringStore scoring(folder.path(), shippedRules(), options);
            std::int64_t revision = plays;
            store = measure(commands, RUSAGE_SELF, [&] {
                revision = scoring.execute(addPlay(), revision, game).receipt.at("revision");
            });
        }
        report(state, "store", store);
        state.counters["rules_process_cpu_us_per_command"] =
            (bench::cpuSeconds(RUSAGE_CHILDREN) - childrenBefore) / commands * 1e6;

        AtomicFile::write(file, writeJson(playedGame(plays)));
        LocalRulesContext context;
        context.load(shippedRules());
        report(state, "in_process", measure(commands, RUSAGE_SELF, [&] {
                   json document = json::parse(*AtomicFile::read(file));
                   const std::int64_t revision = document.at("revision");
                   const json request{{"operation", "command"},
                                      {"document", std::move(document)},
                                      {"command", addPlay()},
                                      {"expectedRevision", revision}};
                   const json reply = json::parse(context.invoke(writeJson(request)).text);
                   AtomicFile::write(file, writeJson(reply.at("document")), 0600);
               }));
        state.counters["document_bytes"] = double(std::filesystem::file_size(file));
    }
}

void LocalRulesStartUp(benchmark::State& state) {
    const std::string rules = shippedRules();
    for (auto _ : state) {
        const double childrenBefore = bench::cpuSeconds(RUSAGE_CHILDREN);
        report(state, "process", measure(starts, RUSAGE_SELF, [&] {
                   LocalRulesProcess process(QUELVO_RULES_PROGRAM, rules);
               }));
        state.counters["process_child_cpu_us_per_start"] =
            (bench::cpuSeconds(RUSAGE_CHILDREN) - childrenBefore) / starts * 1e6;
        report(state, "in_process", measure(starts, RUSAGE_SELF, [&] {
                   LocalRulesContext context;
                   context.load(rules);
               }));
    }
}

}  // namespace

BENCHMARK(LocalScoringCommand)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(LocalRulesStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace quelvo
