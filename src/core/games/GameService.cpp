/*
 * Reads games, scores and opponent branding over HTTPS and turns a broadcast code into a session
 * ready to publish. resolve() chains two table reads: the live backend gives the game, the sports
 * backend the school event linked to it, and session() combines them. Requests are built by
 * tableRequest() and brandingRequest(), and replies are checked by free functions that throw.
 * Those exceptions are wrapped in an Outcome, so callers get results and errors through the same
 * completion. youtubeVideoID() is the shared test for whether a link names a YouTube video.
 */
#include "games/GameService.hpp"

#include <algorithm>
#include <utility>

#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"

namespace quelvo {

// Held through a shared pointer to const, so copies of the service share one unchanging state and
// a callback can keep it alive by capturing a copy. The transport is not owned and must outlive
// every copy that still sends.
struct GameService::State {
    GameServiceConfiguration configuration;
    HttpsTransport* transport;
    GameServiceDeadlines deadlines;
};

namespace {

const char* const unavailableMessage =
    "Game service unavailable. Check the connection and try again.";

// Letting through nothing but five ASCII digits also keeps other characters out of the query
// filter that resolve() builds from the code.
bool isBroadcastCode(std::string_view code) {
    return code.size() == 5 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isVideoID(std::string_view candidate) {
    return candidate.size() == 11 &&
           std::all_of(candidate.begin(), candidate.end(), text::isAsciiTokenCharacter);
}

// "/live/abc/" gives "abc". A lone "/" is returned as it is, and isVideoID() then refuses it for
// its length.
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return std::string(
        slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

// A key with the configured prefix goes out in "apikey" alone; any other key is sent as a bearer
// token too.
void addKeyHeaders(HttpsHeaders& headers, const Secret& key, const std::string& prefix) {
    headers.add("apikey", key.reveal());
    if (!key.reveal().starts_with(prefix)) headers.add("Authorization", "Bearer " + key.reveal());
}

// The body of a table reply: status 200 within the cap; whether it holds rows is for the
// reader of the body to say, whatever its content type.
std::string tableBody(HttpsResult result) {
    if (!result.ok()) {
        // An oversized reply is reported like a bad status, while other transport errors keep
        // their kind in HttpsFailure.
        if (result.error() == HttpsError::tooLarge) throw QuelvoError(unavailableMessage);
        throw HttpsFailure(result.error());
    }
    HttpsReply reply = std::move(result).reply();
    if (reply.status != 200) throw QuelvoError(unavailableMessage);
    return std::move(reply.body);
}

GameBranding brandingReply(HttpsResult result, const Uuid& gameID) {
    const char* const directoryUnavailable = "Opponent directory unavailable; using game branding.";
    if (!result.ok()) {
        if (result.error() == HttpsError::tooLarge) throw QuelvoError(directoryUnavailable);
        throw HttpsFailure(result.error());
    }
    const HttpsReply& reply = result.reply();
    if (reply.status != 200 ||
        reply.body.size() > static_cast<std::size_t>(GameService::maximumBrandingBytes)) {
        throw QuelvoError(directoryUnavailable);
    }
    GameBranding branding = JsonDecode<GameBranding>::decode(
        parseJsonObject(reply.body, GameService::maximumBrandingBytes, JsonKeys::snakeCase));
    // The reply names its game, and one for a different game must not lend its opponent to this
    // one.
    if (branding.gameId != gameID) throw QuelvoError("Opponent response did not match this game.");
    return branding;
}

LiveGame resolvedGame(std::string_view body) {
    std::vector<LiveGame> games = GameService::decodeRows<LiveGame>(body);
    // No row and several rows are refused alike, so front() below has exactly one game to refer
    // to.
    if (games.size() != 1) throw QuelvoError("No unique game found for that code.");
    static const std::vector<std::string> allowed{"enabled", "waiting", "live", "reconnecting"};
    // A missing status becomes an empty text, which is not in the list, so such a game is refused.
    // A completed game is refused even when its broadcast status is still "live".
    const std::string state = games.front().broadcastStatus.value_or("");
    if (std::find(allowed.begin(), allowed.end(), state) == allowed.end() ||
        games.front().status == "completed") {
        throw QuelvoError("Broadcasting is not enabled for this game, or it is already completed.");
    }
    return std::move(games.front());
}

}  // namespace

// Nothing is refused here: an origin that is absent or does not parse becomes a default Url, and
// an absent key an empty Secret.
GameServiceConfiguration GameServiceConfiguration::fromInfo(const InfoDictionary& info) {
    const auto origin = [&](const std::string& key) {
        const std::optional<std::string> text = info.string(key);
        return text ? Url::parse(*text).value_or(Url()) : Url();
    };
    const auto key = [&](const std::string& name) {
        return Secret(info.string(name).value_or(""));
    };
    return GameServiceConfiguration{
        origin("QuelvoGameServiceLiveURL"),
        key("QuelvoGameServiceLivePublicKey"),
        origin("QuelvoGameServiceSportsURL"),
        key("QuelvoGameServiceSportsPublicKey"),
        info.string("QuelvoGameServicePublishableKeyPrefix").value_or(""),
        StreamingEndpoints::fromInfo(info),
    };
}

GameService::GameService(GameServiceConfiguration configuration, HttpsTransport& transport,
                         GameServiceDeadlines deadlines)
    : state_(
          std::make_shared<const State>(State{std::move(configuration), &transport, deadlines})) {}

const GameServiceConfiguration& GameService::configuration() const {
    return state_->configuration;
}

// One flag picks both the address and the key, so a backend is not sent the other one's key. The
// selected columns come first in the query, followed by the filters in the order given.
HttpsRequest GameService::tableRequest(const TableRead& read) const {
    const GameServiceConfiguration& configuration = state_->configuration;
    const bool live = read.backend == Backend::live;
    std::vector<QueryItem> items{{"select", read.columns}};
    items.insert(items.end(), read.filters.begin(), read.filters.end());

    HttpsRequest request;
    request.url = (live ? configuration.liveURL : configuration.sportsURL)
                      .appendingPath("rest/v1/" + read.table)
                      .withQueryItems(items)
                      .text();
    addKeyHeaders(request.headers,
                  live ? configuration.livePublicKey : configuration.sportsPublicKey,
                  configuration.publishableKeyPrefix);
    request.totalDeadline = state_->deadlines.read;
    request.maximumBytes = maximumTableBytes;
    return request;
}

HttpsRequest GameService::brandingRequest(const Uuid& gameID) const {
    const GameServiceConfiguration& configuration = state_->configuration;
    HttpsRequest request;
    request.method = HttpsMethod::post;
    request.url = configuration.liveURL.appendingPath("functions/v1/broadcast-branding").text();
    addKeyHeaders(request.headers, configuration.livePublicKey, configuration.publishableKeyPrefix);
    request.headers.add("Content-Type", "application/json");
    request.body = writeJson(nlohmann::json{{"game_id", gameID.upperText()}});
    request.totalDeadline = state_->deadlines.branding;
    request.maximumBytes = maximumBrandingBytes;
    return request;
}

// The id is taken by value and captured because the reply arrives after the caller's argument may
// be gone; brandingReply() needs it for its comparison.
void GameService::branding(Uuid gameID, Executor& executor,
                           Completion<GameBranding> completion) const {
    state_->transport->send(brandingRequest(gameID), executor,
                            [gameID, completion = std::move(completion)](HttpsResult result) {
                                completion(Outcome<GameBranding>::of(
                                    [&] { return brandingReply(std::move(result), gameID); }));
                            });
}

void GameService::readTable(TableRead read, Executor& executor,
                            Completion<std::string> completion) const {
    state_->transport->send(
        tableRequest(read), executor, [completion = std::move(completion)](HttpsResult result) {
            completion(Outcome<std::string>::of([&] { return tableBody(std::move(result)); }));
        });
}

void GameService::resolve(std::string code, Executor& executor,
                          Completion<GameSession> completion) const {
    // Malformed codes and the reserved test code are refused without a request. The error is
    // posted to the executor, not delivered by calling the completion directly from here.
    if (!isBroadcastCode(code) || code == relayTestCode) {
        executor.post([completion = std::move(completion)] {
            completion(Outcome<GameSession>(std::make_exception_ptr(QuelvoError(
                "Enter a scheduled game's five-digit code. 40619 is reserved for Cloud tests."))));
        });
        return;
    }
    TableRead games{Backend::live,
                    "games",
                    std::string(scoreFields) + std::string(resolveExtraFields),
                    {{"broadcast_code", "eq." + code}}};
    // The callback captures a copy of the service, which keeps the state alive for the second
    // read. The executor is captured by reference, so it must live until both reads have finished.
    // The lambda is mutable so that the completion can be moved on into the inner callback.
    readTable(
        std::move(games), executor,
        [service = *this, &executor,
         completion = std::move(completion)](Outcome<std::string> body) mutable {
            // body.value() is called inside the wrapped function, so a failed read and a refused
            // game both end up as this outcome's error. The second read starts only when there is
            // none.
            Outcome<LiveGame> game =
                Outcome<LiveGame>::of([&] { return resolvedGame(body.value()); });
            if (!game.ok()) return completion(Outcome<GameSession>(game.error()));
            // The event is looked up by the game's id, not by the code; session() decides what
            // zero, one or several rows mean.
            TableRead events{Backend::sports,
                             "games_with_details",
                             std::string(sportsGameFields),
                             {{"zorvanta_game_id", "eq." + game.value().id.upperText()}}};
            service.readTable(
                std::move(events), executor,
                [game = std::move(game).value(), endpoints = service.configuration().endpoints,
                 completion = std::move(completion)](Outcome<std::string> body) {
                    completion(Outcome<GameSession>::of([&] {
                        return session(game, decodeRows<SportsGame>(body.value()), endpoints);
                    }));
                });
        });
}

// Asks for the row by id and, unlike resolve(), does not look at its status, so the score of a
// completed game can still be read.
void GameService::score(Uuid gameID, Executor& executor, Completion<LiveGame> completion) const {
    TableRead read{
        Backend::live, "games", std::string(scoreFields), {{"id", "eq." + gameID.upperText()}}};
    readTable(std::move(read), executor,
              [completion = std::move(completion)](Outcome<std::string> body) {
                  completion(Outcome<LiveGame>::of([&] {
                      std::vector<LiveGame> games = decodeRows<LiveGame>(body.value());
                      if (games.size() != 1) throw QuelvoError("Live score unavailable.");
                      return std::move(games.front());
                  }));
              });
}

// Decides where the session's watch link comes from. A single linked school event takes
// precedence, and the game's own YouTube fields are used only when there is no such event. With
// several events the choice would be arbitrary, so that is an error. The publishing address and
// key come from the game in either case.
GameSession GameService::session(const LiveGame& game, const std::vector<SportsGame>& sports,
                                 const StreamingEndpoints& endpoints) {
    if (sports.size() > 1) {
        throw QuelvoError(
            "Multiple school events are linked to this code. Resolve the assignment before "
            "publishing.");
    }
    std::optional<SportsGame> event;
    std::optional<Url> watch;
    if (sports.size() == 1) {
        event = sports.front();
        watch = event->broadcastUrl ? Url::parse(*event->broadcastUrl) : std::nullopt;
        const std::string state = event->broadcastStatus.value_or("");
        // A link alone is not enough: it must name a video, and the event must be "upcoming" or
        // "live". A missing status reads as empty and fails.
        if (!watch || !youtubeVideoID(*watch, endpoints) ||
            (state != "upcoming" && state != "live")) {
            throw QuelvoError(
                "No active scheduled YouTube event is linked in Velkaro. Prepare it there first.");
        }
    } else {
        watch = game.broadcastYoutubeUrl ? Url::parse(*game.broadcastYoutubeUrl) : std::nullopt;
        const std::optional<std::string> id =
            watch ? youtubeVideoID(*watch, endpoints) : std::nullopt;
        // The video in the link must be the broadcast recorded for the game. An absent recorded id
        // compares unequal to a present one, so it is refused too.
        if (!id || game.youtubeBroadcastId != id) {
            throw QuelvoError(
                "Prepare this game's YouTube broadcast in Halvent first. A stream key alone is not "
                "a prepared event.");
        }
    }
    // A missing address or key is passed on as an empty value, which leaves the verdict to
    // validated().
    PublishDestination destination = PublishDestination::validated(
        game.youtubeRtmpUrl.value_or(""), game.youtubeStreamKey.value_or(Secret()), false,
        BroadcastProvider::youtube, endpoints);
    // Dereferencing watch is allowed because both branches above throw when it is empty.
    return GameSession{game, std::move(event), std::move(destination), std::move(*watch),
                       std::nullopt};
}

std::optional<std::string> GameService::youtubeVideoID(const Url& url,
                                                       const StreamingEndpoints& endpoints) {
    if (url.scheme() != "https" || url.user() || url.password() || !url.host()) return std::nullopt;
    // Host names ignore case, so the host is lowered before it is compared with the configured
    // ones.
    const std::string host = text::asciiLowercased(*url.host());
    if (!endpoints.isYoutubeWatchHost(host)) return std::nullopt;

    std::string candidate;
    const std::vector<QueryItem> items = url.queryItems();
    const auto v = std::find_if(items.begin(), items.end(),
                                [](const QueryItem& item) { return item.name == "v"; });
    // The host decides first: on the short-link host the video is the last path part and a "v"
    // item is ignored. Elsewhere the first "v" item counts, so "/watch?v=abcdefghijk" gives
    // "abcdefghijk", and a "/live/" path is used only when "v" is absent or has no value.
    if (host == endpoints.youtubeShortLinkHost) {
        candidate = lastPathComponent(url.path());
    } else if (v != items.end() && v->value) {
        candidate = *v->value;
    } else if (url.path().starts_with("/live/")) {
        candidate = lastPathComponent(url.path());
    }
    // When no form matched, the candidate is still empty and fails the length test here.
    if (!isVideoID(candidate)) return std::nullopt;
    return candidate;
}

}  // namespace quelvo
