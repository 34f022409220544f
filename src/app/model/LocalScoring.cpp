/*
 * Scores an ad-hoc broadcast on this machine and builds the loaded game's web page address.
 * localGameOf reads or creates the game's document in a store that scoringStore opens on first
 * use. Each saved game then arrives through takeSavedGame, which turns errors into operator
 * notices, and acceptSavedGame, which rebuilds the board and mirrors the record into the recording
 * folder. localScoringGameID_ ties these steps together: while it is empty, saved games are
 * ignored and nothing is mirrored or exported.
 */
#include "model/LocalScoring.hpp"

#include <utility>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/QuelvoError.hpp"
#include "games/BroadcastSport.hpp"
#include "graphics/GameScoreboard.hpp"
#include "model/BroadcastState.hpp"
#include "model/BuildFeatures.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/UserFolders.hpp"
#include "platform/WeakOwner.hpp"

namespace quelvo {
namespace {

// Gives "Varsity · Soccer" when both parts are set, the other part alone when one is empty, and
// empty text when both are.
std::string labelOf(const AdHocBroadcast& broadcast) {
    if (broadcast.level().empty()) return broadcast.sport();
    if (broadcast.sport().empty()) return broadcast.level();
    return broadcast.level() + " \u00b7 " + broadcast.sport();
}

std::string rulesOf(const std::filesystem::path& resources) {
    const std::optional<std::string> rules = AtomicFile::read(resources / "rules.js");
    if (!rules) throw QuelvoError("The local scoring rules could not be read.");
    return *rules;
}

// Encoded as base64 so that the profile's JSON sits in the game document as one plain string.
std::string brandingText(const LocalTeamProfile& profile) {
    return base64::encode(asBytes(toJson(profile).dump()));
}

}  // namespace

// self_ has a deleter that does nothing, so it owns nothing and only lets callbacks hold the
// object weakly. It is declared last and so is destroyed first, before the members those callbacks
// use.
LocalScoring::LocalScoring(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](LocalScoring*) {}) {}

LocalScoring::~LocalScoring() = default;

bool LocalScoring::localScoringAvailable() const {
    if (!deps_.features.adHoc || !deps_.features.embeddedScoring) return false;
    // Either is enough: a store that was handed in needs no scorekeeper resources, while opening
    // one does, because the rules are read from there.
    return deps_.store || deps_.scorekeeperResources.has_value();
}

nlohmann::json LocalScoring::newGameOf(const AdHocBroadcast& broadcast,
                                       BroadcastSport sport) const {
    // The team has no ID of its own, so a random one is made and used in both team_id and team.
    // The game takes the broadcast's ID instead, which is how localGameOf finds it again.
    const std::string team = Uuid::random().lowerText();
    nlohmann::json game{{"id", broadcast.id().lowerText()},
                        {"title", broadcast.title()},
                        {"sport", std::string(rawValue(sport))},
                        {"team_id", team},
                        {"team", {{"id", team}, {"name", broadcast.home()}}},
                        {"opponent", broadcast.away()},
                        {"level", broadcast.level()},
                        {"location", broadcast.venue()},
                        {"start_time", formatInternetDate(broadcast.scheduled())},
                        {"is_home_game", true},
                        {"season", "local"},
                        {"share_url", ""},
                        {"created_at", formatInternetDate(deps_.wallClock.now())}};
    if (broadcast.homeBranding()) {
        game["local_home_branding"] = brandingText(*broadcast.homeBranding());
    }
    if (broadcast.awayBranding()) {
        game["local_away_branding"] = brandingText(*broadcast.awayBranding());
    }
    return game;
}

std::optional<std::string> LocalScoring::localGameOf(const AdHocBroadcast& broadcast) {
    if (!localScoringAvailable() || !broadcast.isSportsEvent()) return std::nullopt;
    const std::optional<BroadcastSport> sport = matchingBroadcastSport(broadcast.sport());
    // An unknown or unsupported sport yields no document and no error, and the store is not opened
    // for it.
    if (!sport || !supportsLocalScoring(*sport)) return std::nullopt;
    LocalScoringStore& store = scoringStore();
    const std::filesystem::path file = store.root() / (broadcast.id().lowerText() + ".json");
    // An existing record is read and not created anew, so loading the same broadcast again keeps
    // the scores already saved.
    if (std::filesystem::exists(file)) return store.read(broadcast.id());
    return store.create(newGameOf(broadcast, *sport));
}

LocalScoringStore& LocalScoring::scoringStore() {
    // An open store is returned before availability is checked, so the feature switches matter
    // only for opening one.
    if (deps_.store) return *deps_.store;
    if (!localScoringAvailable() || !deps_.scorekeeperResources || !deps_.openStore) {
        throw QuelvoError(notInstalled);
    }
    const std::filesystem::path root =
        UserFolders::dataFolder() / "Zorvanta Quelvo" / "Local Scoring" / "";
    // The store is assigned only once the rules were read and the opening succeeded. An exception
    // from either leaves it empty, which is what lets the next call try again.
    deps_.store = deps_.openStore(root, rulesOf(*deps_.scorekeeperResources));
    return *deps_.store;
}

void LocalScoring::acceptSavedGame(const LocalSavedGame& saved) {
    const std::optional<Uuid>& gameID = localScoringGameID_.get();
    // Only the lower-case text names the game: the scorekeeper writes no other.
    if (!gameID || saved.id != gameID->lowerText()) return;
    const std::optional<AdHocBroadcast>& adHoc = deps_.broadcast.adHocSession().get();
    if (!adHoc) return;
    ContentControls& content = deps_.content;
    // The current enabled state is carried over, so a saved score does not bring back a board the
    // operator has hidden.
    Scoreboard board =
        scoreboardOf(saved.game, labelOf(*adHoc), content.scoreboard()->enabled, false);
    // The saved game supplies the rest of the board, but logos and primary colours come from the
    // broadcast's own set-up and replace what the saved game gave.
    const Scoreboard own = scoreboardOf(*adHoc);
    board.homeLogo = own.homeLogo;
    board.awayLogo = own.awayLogo;
    board.homePrimaryHex = own.homePrimaryHex;
    board.awayPrimaryHex = own.awayPrimaryHex;
    // If this throws, the status line keeps its old text and nothing is mirrored; takeSavedGame
    // reports the error.
    content.setScoreboard(std::move(board));
    deps_.scores.setScoreStatus(savedStatus);
    archiveLocalScore();
}

void LocalScoring::takeSavedGame(const Outcome<LocalSavedGame>& saved) {
    try {
        // value() is called inside the try so that a failed outcome is reported the same way as a
        // board that is refused.
        acceptSavedGame(saved.value());
    } catch (const std::exception& error) {
        deps_.notice.post(error.what());
    }
}

void LocalScoring::archiveLocalScore() {
    const std::optional<Uuid>& gameID = localScoringGameID_.get();
    const EngineStatus& status = deps_.program.status().get();
    // Finalizing counts as well as recording, so a score saved while the recording is being closed
    // still reaches its folder.
    if (!gameID || !status.recordingDirectory || !(status.recording || status.finalizing)) return;
    try {
        scoringStore().exportGame(*gameID, *status.recordingDirectory / mirrorName);
    } catch (const std::exception& error) {
        // A failed mirror is only a notice and does not propagate, so acceptSavedGame completes
        // with the new score on the board.
        deps_.notice.post(std::string(mirrorFailed) + error.what());
    }
}

void LocalScoring::exportLocalScoring() {
    const std::optional<Uuid> gameID = localScoringGameID_.get();
    if (!gameID || !deps_.fileChooser) return;
    FileChooser::Request request{"Export the scoring record",
                                 {"application/json"},
                                 true,
                                 gameID->lowerText() + "-scoring.json"};
    // The game's ID is copied into the answer, so the file gets the game that was current when the
    // chooser opened, even if another is being scored by then. No file means there is nothing to
    // export.
    deps_.fileChooser->chooseFile(
        std::move(request),
        WeakOwner<LocalScoring>(self_).bind(
            [id = *gameID](LocalScoring& scoring, std::optional<std::filesystem::path> file) {
                if (!file) return;
                try {
                    scoring.scoringStore().exportGame(id, *file);
                } catch (const std::exception& error) {
                    scoring.deps_.notice.post(std::string(error.what()));
                }
            }));
}

std::optional<Url> LocalScoring::livePage(const std::string& suffix) const {
    const std::optional<GameSession>& session = deps_.broadcast.gameSession().get();
    const std::optional<std::string> host = deps_.info.string("QuelvoLiveGameHost");
    if (!session || !host || host->empty()) return std::nullopt;
    // The suffix is appended as it stands, so it has to bring its own leading slash, as
    // "/scorekeeper" does.
    std::optional<Url> page =
        Url::parse("https://" + *host + "/game/" + session->game.id.lowerText() + suffix);
    // A host that brings a path, a port or a user along is no host.
    if (!page || page->host() != *host || page->port() || page->user()) return std::nullopt;
    return page;
}

std::optional<Url> LocalScoring::zorvantaURL() const {
    return livePage("");
}

void LocalScoring::openZorvantaBrowser() {
    // Without a loaded game or a usable host there is no page, and the request does nothing.
    if (const std::optional<Url> page = livePage("/scorekeeper")) deps_.urlOpener.open(*page);
}

bool LocalScoring::canShowScorekeeper() const {
    const BroadcastState& b = deps_.broadcast;
    // The feature switch is required in each case; after it, one of the three kinds of broadcast
    // is enough.
    return deps_.features.embeddedScoring &&
           (b.gameSession()->has_value() || b.scoringRehearsalSelected().get() ||
            localScoringGameID_->has_value());
}

}  // namespace quelvo
