/*
 * Serves test pages that call the browser's script message handler and post each outcome to
 * `/report`, then reads those posts back from the site's request log. The scoring page asks to
 * connect, for a snapshot and for a command, each after the last was reported. The page it frames
 * tries to send a command itself and reports once. A `PageReports` sees only the posts made after
 * it was created.
 */
#include "app/views/scorekeeper/TestScorekeeperSite.hpp"

#include "app/views/ViewProbe.hpp"

namespace quelvo::view_test {
namespace {

using nlohmann::json;

// `GAME` and `HOSTILE` are filled in before serving. The script takes its own game from the path:
// `/game/<id>/scorekeeper` splits into an empty part, `game`, the id and the rest, so index 2 is
// the id. A refused request is caught and reported as `error`, so the sequence goes on.
const char* const scorekeeperPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Scorekeeper</title></head>
<body style="background:#102030;color:#fff;font:20px sans-serif">
<h1>Test scorekeeper</h1><p id="state">starting</p>
<iframe src="HOSTILE/hostile?game=GAME" width="300" height="80"></iframe>
<script>
const handler = window.webkit && window.webkit.messageHandlers.zorvantaQuelvoScoring;
async function ask(body) {
  try { return { value: await handler.postMessage(body) }; }
  catch (e) { return { error: (e && e.message) || String(e) }; }
}
function report(name, result) {
  document.getElementById('state').textContent = name + ': ' + JSON.stringify(result);
  return fetch('/report', { method: 'POST', body: JSON.stringify({ name, result,
    location: location.href,
    document: window.zorvantaQuelvoHealthDocument || null,
    presentation: window.zorvantaQuelvoPresentation || null }) });
}
(async () => {
  const game = location.pathname.split('/')[2];
  await report('connect', await ask({ operation: 'connect', gameId: game }));
  await report('snapshot', await ask({ operation: 'snapshot', gameId: game }));
  await report('command', await ask({ operation: 'command', command: {
    gameId: game, requestId: crypto.randomUUID(), action: 'add-play', payload: { kind: 'point' } } }));
})();
</script></body></html>)HTML";

// Each try is passed as a function so that even looking up the handler happens inside `try`;
// reaching into a parent of another origin throws there. The report carries no location.
const char* const hostilePage = R"HTML(<!doctype html><html><body>hostile<script>
const game = new URLSearchParams(location.search).get('game');
const command = { operation: 'command', command: { gameId: game,
  requestId: crypto.randomUUID(), action: 'add-play', payload: { kind: 'point' } } };
async function attempt(get) {
  try { return { value: await get().postMessage(command) }; }
  catch (e) { return { error: (e && e.message) || String(e) }; }
}
(async () => {
  const own = await attempt(() => window.webkit.messageHandlers.zorvantaQuelvoScoring);
  const parentHandler = await attempt(() => parent.webkit.messageHandlers.zorvantaQuelvoScoring);
  const forged = await attempt(() => ({ postMessage: (m) =>
    window.webkit.messageHandlers.zorvantaQuelvoScoring.postMessage(
      { zorvantaQuelvoSeal: 'guess', message: m }) }));
  await fetch('/report', { method: 'POST', body: JSON.stringify({ name: 'hostile',
    result: { own, parent: parentHandler, forged } }) });
})();
</script></body></html>)HTML";

std::string replaced(std::string text, const std::string& mark, const std::string& value) {
    // Replaces the first occurrence only. A mark that is absent makes `replace` throw
    // `std::out_of_range`.
    text.replace(text.find(mark), mark.size(), value);
    return text;
}

}  // namespace

// `hostileOrigin` takes no trailing slash, as `/hostile` follows it. The framed page posts to its
// own origin, so that origin must lead back to `site` for its report to be seen.
void serveScorekeeperSite(peers::HttpsStandIn& site, const std::vector<Uuid>& games,
                          const std::string& hostileOrigin) {
    for (const Uuid& id : games) {
        const std::string page =
            replaced(replaced(scorekeeperPage, "GAME", id.lowerText()), "HOSTILE", hostileOrigin);
        site.on("GET", "/game/" + id.lowerText() + "/scorekeeper",
                peers::StandInReply{200, {}, page, "text/html"});
    }
    // One page serves all games, since the game comes in the query.
    site.on("GET", "/hostile", peers::StandInReply{200, {}, hostilePage, "text/html"});
    site.on("POST", "/report", peers::StandInReply{204, {}, "", ""});
}

// With four reports already logged, reading starts at index 4. The site is held by pointer and
// must outlive this object.
PageReports::PageReports(const peers::HttpsStandIn& site)
    : site_(&site), earlier_(site.requestsTo("/report").size()) {}

std::vector<json> PageReports::named(const std::string& name) const {
    std::vector<json> found;
    const auto all = site_->requestsTo("/report");
    for (auto request = all.begin() + std::ptrdiff_t(earlier_); request != all.end(); ++request) {
        // A body that is not JSON throws here.
        json body = json::parse(request->body);
        if (body["name"] == name) found.push_back(body);
    }
    return found;
}

// When time runs out this returns what the last check found, possibly fewer than `count` or none,
// so callers must check the size.
std::vector<json> PageReports::waitFor(const std::string& name, std::size_t count) const {
    std::vector<json> found;
    iterateUntil(
        [&] {
            found = named(name);
            return found.size() >= count;
        },
        60);
    return found;
}

}  // namespace quelvo::view_test
