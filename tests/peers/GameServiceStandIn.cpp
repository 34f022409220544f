/*
 * Answers table and branding requests over HTTPS from JSON rows that a test adds in memory. The
 * constructor binds three paths to handlers: two filter a table by the request's query, and one
 * looks up a reply by the game id in the posted body. Handlers run on the server's threads while
 * the test may still be adding rows, so both sides take mutex_.
 */
#include "peers/GameServiceStandIn.hpp"

#include <optional>

#include "base/Text.hpp"
#include "base/Url.hpp"

namespace quelvo::peers {

namespace {

// UUID columns compare without letter case, as the backend's uuid type does.
bool matches(const nlohmann::json& row, const std::string& column, const std::string& value) {
    const auto found = row.find(column);
    // A missing or null column matches no value, as null does under SQL equality.
    if (found == row.end() || found->is_null()) return false;
    // Other types compare by their JSON text, so the number 7 matches "7" and true matches "true".
    const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
    return text::asciiLowercased(text) == text::asciiLowercased(value);
}

StandInReply postgrestJson(std::string body, int status = 200) {
    StandInReply reply = StandInReply::json(std::move(body), status);
    reply.contentType = "application/json; charset=utf-8";
    return reply;
}

}  // namespace

GameServiceStandIn::GameServiceStandIn() {
    // The handlers capture `this` and use the mutex and the rows. http_ is the last member and so
    // is destroyed first, which joins its server thread while those still exist.
    http_.on("GET", gamesPath, [this](const StandInRequest& r) { return rows(r, games_); });
    http_.on("GET", schoolEventsPath,
             [this](const StandInRequest& r) { return rows(r, schoolEvents_); });
    http_.on("POST", brandingPath, [this](const StandInRequest& r) { return branding(r); });
}

void GameServiceStandIn::addGame(nlohmann::json row) {
    std::lock_guard lock(mutex_);
    games_.push_back(std::move(row));
}

void GameServiceStandIn::addSchoolEvent(nlohmann::json row) {
    std::lock_guard lock(mutex_);
    schoolEvents_.push_back(std::move(row));
}

void GameServiceStandIn::setBranding(nlohmann::json reply) {
    std::lock_guard lock(mutex_);
    brandings_.push_back(std::move(reply));
}

void GameServiceStandIn::answer(const std::string& method, const std::string& path,
                                StandInReply reply) {
    http_.on(method, path, std::move(reply));
}

StandInReply GameServiceStandIn::rows(const StandInRequest& request,
                                      const std::vector<nlohmann::json>& table) {
    // The logged query has no "?", so it is put back for the parser to see a query.
    const std::optional<Url> url = Url::parse("?" + request.query);
    if (!url) return postgrestJson(R"({"message":"bad query"})", 400);
    // Held through the scan: `table` refers to games_ or schoolEvents_, and adding a row may
    // reallocate it.
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    std::vector<QueryItem> filters;
    for (const QueryItem& item : url->queryItems()) {
        // Column selection is ignored: matching rows come back with all their columns.
        if (item.name == "select") continue;
        // Anything but equality, such as an order or a limit, gets 400, so a test can't mistake an
        // unfiltered answer for a filtered one.
        if (!item.value || !item.value->starts_with("eq.")) {
            return postgrestJson(R"({"message":"unsupported filter"})", 400);
        }
        filters.push_back(item);
    }
    for (const nlohmann::json& row : table) {
        bool keep = true;
        for (const QueryItem& filter : filters) {
            // "id=eq.42" compares column id with "42". Filters combine with "and", and without
            // filters the whole table is returned.
            keep = keep && matches(row, filter.name, filter.value->substr(3));
        }
        if (keep) out.push_back(row);
    }
    return postgrestJson(out.dump());
}

StandInReply GameServiceStandIn::branding(const StandInRequest& request) {
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // gets the 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("game_id") || !body["game_id"].is_string()) {
        return StandInReply::json(R"({"error":"game_id required"})", 400);
    }
    const std::string gameID = body["game_id"];
    std::lock_guard lock(mutex_);
    // The first stored reply for a game id wins.
    for (const nlohmann::json& reply : brandings_) {
        if (matches(reply, "game_id", gameID)) return StandInReply::json(reply.dump());
    }
    // An unknown game is a normal 200 reply that repeats the requested id, not an HTTP error.
    return StandInReply::json(
        nlohmann::json{{"game_id", gameID}, {"status", "no_match"}, {"opponent", nullptr}}.dump());
}

}  // namespace quelvo::peers
