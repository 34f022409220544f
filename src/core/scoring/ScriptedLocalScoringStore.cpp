/*
 * Runs changes to local games through the rules script and keeps each game as one JSON file. A
 * command takes the game's lock, reads and checks the stored document, calls invoke(), checks the
 * answer and ends in persist(). Plain reads and exports take no lock and go through
 * readDocument(). freshCopy() shares the creation path of create(), under a new id.
 */
#include "scoring/ScriptedLocalScoringStore.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"
#include "scoring/LocalRulesChannel.hpp"
#include "scoring/LocalScoringDocument.hpp"
#include "scoring/LocalScoringLock.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

// What a fresh copy keeps of the old game's setup.
constexpr std::array<const char*, 11> setupKeys = {"title",
                                                   "sport",
                                                   "level",
                                                   "team_id",
                                                   "team",
                                                   "opponent",
                                                   "location",
                                                   "is_home_game",
                                                   "season",
                                                   "local_home_branding",
                                                   "local_away_branding"};

bool isObjectAt(const json& value, const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_object();
}

// A missing or non-text time becomes an empty string, which savedGames() sorts last.
std::string startTimeOf(const json& game) {
    const auto time = game.find("start_time");
    return time != game.end() && time->is_string() ? time->get<std::string>() : std::string();
}

// The old game's metadata reduced to the sport's format field, when it holds one.
std::optional<json> formatOnly(const json& old) {
    const auto sport = old.find("sport");
    const std::optional<BroadcastSport> local =
        sport == old.end() ? std::nullopt : LocalScoringDocument::localSport(*sport);
    if (!local || !localFormatField(*local) || !isObjectAt(old, "metadata")) return std::nullopt;
    // Only this one field is carried over: metadata with the format field and two others yields an
    // object with the format field alone.
    const std::string field(*localFormatField(*local));
    const json& metadata = old.at("metadata");
    if (!metadata.contains(field)) return std::nullopt;
    return json{{field, metadata.at(field)}};
}

}  // namespace

void ScriptedLocalScoringStore::writeAtomically(std::string_view bytes,
                                                const std::filesystem::path& file, WriteMode mode) {
    if (mode == WriteMode::create) {
        AtomicFile::create(file, bytes, 0600);
    } else {
        AtomicFile::write(file, bytes, 0600);
    }
}

ScriptedLocalScoringStore::ScriptedLocalScoringStore(std::filesystem::path root,
                                                     std::string reducer)
    : ScriptedLocalScoringStore(std::move(root), std::move(reducer), Options{}) {}

// `rules_` is built from `options_`, so `options_` must stay declared before it in the class, as
// members are initialised in declaration order.
ScriptedLocalScoringStore::ScriptedLocalScoringStore(std::filesystem::path root,
                                                     std::string reducer, Options options)
    : root_(std::move(root)),
      options_(std::move(options)),
      rules_(options_.rulesProgram, std::move(reducer), options_.deadline) {
    std::filesystem::create_directories(root_);
}

std::filesystem::path ScriptedLocalScoringStore::path(const Uuid& gameID) const {
    return root_ / (gameID.lowerText() + ".json");
}

std::filesystem::path ScriptedLocalScoringStore::lockFile(const std::string& id) const {
    return root_ / (id + ".lock");
}

// One round trip to the rules. An exception in the script becomes a QuelvoError with the script's
// own text, or callFailed when that is empty; no value, or a value that is not an object, becomes
// invalidResult.
json ScriptedLocalScoringStore::invoke(const json& request) {
    const LocalRulesContext::Reply reply = rules_.invoke(writeJson(request));
    if (reply.kind == LocalRulesContext::Reply::Kind::exception) {
        throw QuelvoError(reply.text.empty() ? LocalRulesProcess::callFailed : reply.text);
    }
    if (reply.kind == LocalRulesContext::Reply::Kind::nothing) throw QuelvoError(invalidResult);
    json value = parseJson(reply.text, LocalRulesChannel::maxPayload, JsonKeys::asWritten).value();
    if (!value.is_object()) throw QuelvoError(invalidResult);
    return value;
}

std::string ScriptedLocalScoringStore::persist(const json& document, const std::string& id,
                                               WriteMode mode) {
    const std::string bytes = writeJson(document);
    // The limit is exclusive because readDocument() accepts at most maxBytes - 1. If maxBytes were
    // 100, a document of 99 bytes could be written and read back, while one of 100 would be
    // refused on both sides.
    if (bytes.size() >= LocalScoringDocument::maxBytes) throw QuelvoError(full);
    try {
        options_.write(bytes, root_ / (id + ".json"), mode);
    } catch (const FileError& error) {
        // Another window made the game between the check and the write.
        if (mode == WriteMode::create && error.errorNumber() == EEXIST) throw QuelvoError(exists);
        throw;
    }
    return bytes;
}

json ScriptedLocalScoringStore::readDocument(const std::string& id) const {
    std::string bytes;
    try {
        bytes = Folder::open(root_).readFile(id + ".json", LocalScoringDocument::maxBytes - 1);
    } catch (const FileError& error) {
        if (error.errorNumber() == EFBIG) throw QuelvoError(LocalScoringDocument::damaged);
        throw;
    }
    json document = parseJson(bytes, LocalScoringDocument::maxBytes, JsonKeys::asWritten).value();
    LocalScoringDocument::check(document, id);
    return document;
}

// Needs no lock: the default writer replaces a document whole, so a read sees one complete
// version.
json ScriptedLocalScoringStore::document(const Uuid& gameID) const {
    return readDocument(gameID.lowerText());
}

std::string ScriptedLocalScoringStore::read(const Uuid& gameID) {
    return writeJson(document(gameID));
}

json ScriptedLocalScoringStore::createDocument(const json& game) {
    const auto id = game.is_object() ? game.find("id") : game.end();
    const std::optional<Uuid> gameID =
        id != game.end() && id->is_string() ? Uuid::parse(id->get<std::string>()) : std::nullopt;
    // This early check runs before the lock and before the rules are called; the create mode of
    // the write is what finally decides when two callers both get past it.
    if (!gameID || std::filesystem::exists(path(*gameID))) throw QuelvoError(exists);
    const std::string lower = gameID->lowerText();
    const LocalScoringLock lock(lockFile(lower));
    json document =
        invoke({{"operation", "create"}, {"game", game}, {"deviceId", Uuid::random().lowerText()}});
    // The rules' document must read back, or the game would be lost as soon as it is made.
    try {
        LocalScoringDocument::check(document, lower);
    } catch (const QuelvoError&) {
        throw QuelvoError(invalidResult);
    }
    persist(document, lower, WriteMode::create);
    return document;
}

std::string ScriptedLocalScoringStore::create(const json& game) {
    return writeJson(createDocument(game));
}

// Holds the game's lock from the read to the write, so two windows cannot both build on the same
// stored document. `expectedRevision` is not compared here; it goes to the rules along with the
// document.
LocalScoringStore::Executed ScriptedLocalScoringStore::execute(const json& command,
                                                               std::int64_t expectedRevision,
                                                               const Uuid& gameID) {
    const std::string id = gameID.lowerText();
    const LocalScoringLock lock(lockFile(id));
    const auto named = command.is_object() ? command.find("gameId") : command.end();
    // The id must match as exact lower-case text; another spelling of the same id is refused.
    if (named == command.end() || *named != id) throw QuelvoError(invalidRequest);
    // Measured in bytes of the written JSON: 16384 passes, 16385 is refused.
    if (writeJson(command).size() > maxCommandBytes) throw QuelvoError(invalidRequest);
    json stored = readDocument(id);
    json reply = invoke({{"operation", "command"},
                         {"document", stored},
                         {"command", command},
                         {"expectedRevision", expectedRevision}});
    if (!isObjectAt(reply, "document") || !isObjectAt(reply, "receipt")) {
        throw QuelvoError(notSaved);
    }
    json receipt = std::move(reply["receipt"]);
    const auto duplicate = receipt.find("duplicate");
    // When the receipt marks a duplicate, the stored document is answered and nothing is written,
    // so repeating a command leaves the file as it was.
    if (duplicate != receipt.end() && *duplicate == true) {
        return {std::move(receipt), writeJson(stored)};
    }
    try {
        LocalScoringDocument::check(reply["document"], id);
    } catch (const QuelvoError&) {
        throw QuelvoError(notSaved);
    }
    return {std::move(receipt), persist(reply["document"], id, WriteMode::replace)};
}

// Starts from an empty object and copies in only the keys of `setupKeys`, so other fields of the
// old game do not carry over. A listed key that is absent stays absent instead of becoming null.
json ScriptedLocalScoringStore::freshGame(const json& old, const std::string& oldID) const {
    json game = json::object();
    for (const char* key : setupKeys) {
        if (old.contains(key)) game[key] = old[key];
    }
    const WallTime now = options_.wallClock ? options_.wallClock->now() : SystemWallClock().now();
    game["id"] = Uuid::random().lowerText();
    game["start_time"] = formatInternetDate(now);
    game["created_at"] = game["start_time"];
    game["share_url"] = "";
    game["local_previous_game_id"] = oldID;
    if (std::optional<json> metadata = formatOnly(old)) game["metadata"] = std::move(*metadata);
    return game;
}

// Starts a new game from the setup of a stored one without writing to the old document. The old
// game's lock is held until the copy exists, so the revision that was compared cannot change in
// between.
std::string ScriptedLocalScoringStore::freshCopy(const Uuid& gameID,
                                                 std::int64_t expectedRevision) {
    const std::string id = gameID.lowerText();
    const LocalScoringLock lock(lockFile(id));
    const json old = readDocument(id);
    const auto revision = old.find("revision");
    // Any doubt about the revision counts as a change: a missing one, one stored as 7.0, or 6
    // where 7 was expected all throw.
    if (revision == old.end() || !revision->is_number_integer() ||
        revision->get<std::int64_t>() != expectedRevision || !isObjectAt(old, "game")) {
        throw QuelvoError(changed);
    }
    // createDocument() takes a second lock here, on the file of the new random id, so it does not
    // wait for the one held above.
    return writeJson(createDocument(freshGame(old.at("game"), id)));
}

// Collects the game part of the stored documents, latest start time first. Lock files and other
// extensions are skipped by name; a document that fails to read or check ends the whole call with
// its error.
std::vector<json> ScriptedLocalScoringStore::savedGames() {
    std::vector<json> games;
    for (const FolderEntry& entry : Folder::open(root_).list()) {
        const std::filesystem::path name(entry.name);
        if (name.extension() != ".json") continue;
        const std::optional<Uuid> id = Uuid::parse(name.stem().string());
        // Only the name the store writes; any other spelling is a stray file.
        if (!id || id->lowerText() != name.stem().string()) continue;
        json document = readDocument(id->lowerText());
        if (isObjectAt(document, "game")) games.push_back(std::move(document["game"]));
    }
    // Start times are compared as text, which gives time order only where they share one format
    // and offset. Games with equal text keep the folder's listing order.
    std::stable_sort(games.begin(), games.end(),
                     [](const json& a, const json& b) { return startTimeOf(a) > startTimeOf(b); });
    return games;
}

void ScriptedLocalScoringStore::exportGame(const Uuid& gameID, const std::filesystem::path& file) {
    AtomicFile::write(file, writeJson(document(gameID), {.pretty = true}));
}

}  // namespace quelvo
