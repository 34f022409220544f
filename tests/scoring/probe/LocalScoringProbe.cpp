// Another process at the local scoring folder, as a second application would be:
//   hold ROOT GAME                      takes the game's lock, says "locked" and keeps it
//   score ROOT GAME RULES PROGRAM COUNT adds COUNT plays (0: until ended), trying again when
//                                       refused (the game locked, or changed since it was
//                                       read), and says each revision it saved
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/QuelvoError.hpp"
#include "base/Uuid.hpp"
#include "scoring/LocalScoringLock.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"

namespace {

using namespace quelvo;

int hold(const std::string& root, const std::string& game) {
    const LocalScoringLock lock(std::filesystem::path(root) / (game + ".lock"));
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;) ::pause();
}

int score(char** arguments) {
    std::ifstream rulesFile(arguments[4]);
    std::stringstream rules;
    rules << rulesFile.rdbuf();
    ScriptedLocalScoringStore::Options options;
    options.rulesProgram = arguments[5];
    options.deadline = std::chrono::seconds(60);
    ScriptedLocalScoringStore store(arguments[2], rules.str(), options);
    const Uuid game = *Uuid::parse(arguments[3]);
    const long count = std::strtol(arguments[6], nullptr, 10);
    long refused = 0;
    for (long saved = 0; count == 0 || saved < count;) {
        const std::int64_t revision =
            nlohmann::json::parse(store.read(game)).at("revision").get<std::int64_t>();
        const nlohmann::json command{{"gameId", game.lowerText()},
                                     {"requestId", Uuid::random().lowerText()},
                                     {"action", "add-play"},
                                     {"payload", {{"team", "home"}, {"points", 1}}}};
        try {
            const nlohmann::json receipt = store.execute(command, revision, game).receipt;
            ++saved;
            std::printf("saved %lld\n", static_cast<long long>(receipt.at("revision")));
            std::fflush(stdout);
        } catch (const QuelvoError&) {
            ++refused;
        }
    }
    std::printf("refused %ld\n", refused);
    return 0;
}

}  // namespace

int main(int count, char** arguments) {
    const std::string mode = count > 1 ? arguments[1] : "";
    if (mode == "hold" && count == 4) return hold(arguments[2], arguments[3]);
    if (mode == "score" && count == 7) return score(arguments);
    std::fprintf(stderr, "usage: hold ROOT GAME | score ROOT GAME RULES PROGRAM COUNT\n");
    return 2;
}
