/*
 * Builds and sends single-school queries to the sports backend, then turns the JSON replies into
 * branding or colours. The reads all go through fetch, which takes its request from request() and
 * hands on either the body or an error; rows then decodes the body into small row types whose
 * JsonDecode specialisations name the fields wanted. The two colour reads wrap their
 * interpretation in interpreting, while the broadcast branding starts a second fetch from the
 * first one's completion. The reader's own state is its configuration and a transport pointer, and
 * no read changes either.
 */
#include "graphics/SchoolRecordReader.hpp"

#include <utility>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/QuelvoError.hpp"

namespace quelvo {

namespace {

constexpr std::string_view unavailableText =
    "Game service unavailable. Check the connection and try again.";

struct LogoRow {
    std::optional<std::string> logoUrl;
};

struct NameRow {
    std::optional<std::string> scoreboardName;
};

struct SchoolColors {
    std::optional<std::string> primary;
    std::optional<std::string> secondary;
    std::optional<std::string> accent;
};

// The outer optional covers a row without colours, the inner ones a colours object without a given
// entry.
struct ColorsRow {
    std::optional<SchoolColors> colors;
};

// Takes just the primary, so a secondary or accent of the wrong type cannot fail the scorekeeper
// read.
struct ScorekeeperColors {
    std::optional<std::string> primary;
};

struct ScorekeeperRow {
    std::optional<ScorekeeperColors> colors;
    std::optional<std::string> logoUrl;
};

// Rows of a reply, keys read in snake_case.
template <class Row>
std::vector<Row> rows(const std::string& body) {
    // Decoders ask for camelCase names and the reply is matched in snake_case, so "logoUrl" finds
    // the column "logo_url". A select list and its decoder must therefore name the same column in
    // these two spellings.
    return parseJsonArray(body, SchoolRecordReader::maximumReplyBytes, JsonKeys::snakeCase)
        .elements<Row>();
}

// Runs `interpret` on the body and completes with what it returns or throws.
template <class T, class Interpret>
SchoolRecordReader::Completion<std::string> interpreting(
    SchoolRecordReader::Completion<T> completion, Interpret interpret) {
    // A failed body skips `interpret` and passes its error on, retyped as Outcome<T>; the return
    // keeps completion from running a second time.
    return [completion = std::move(completion), interpret](Outcome<std::string> body) {
        if (!body.ok()) return completion(Outcome<T>(body.error()));
        completion(Outcome<T>::of([&] { return interpret(body.value()); }));
    };
}

}  // namespace

// Explicit specialisations must stand in a namespace that encloses the template, so these sit
// outside the unnamed one. Each must also be declared before the code that first instantiates it,
// which is why the nested colour types come ahead of their rows.
template <>
struct JsonDecode<LogoRow> {
    static LogoRow decode(const JsonNode& node) {
        return {node.object().optional<std::string>("logoUrl")};
    }
};

template <>
struct JsonDecode<NameRow> {
    static NameRow decode(const JsonNode& node) {
        return {node.object().optional<std::string>("scoreboardName")};
    }
};

template <>
struct JsonDecode<SchoolColors> {
    static SchoolColors decode(const JsonNode& node) {
        const JsonObjectReader object = node.object();
        return {object.optional<std::string>("primary"), object.optional<std::string>("secondary"),
                object.optional<std::string>("accent")};
    }
};

template <>
struct JsonDecode<ColorsRow> {
    static ColorsRow decode(const JsonNode& node) {
        return {node.object().optional<SchoolColors>("colors")};
    }
};

template <>
struct JsonDecode<ScorekeeperColors> {
    static ScorekeeperColors decode(const JsonNode& node) {
        return {node.object().optional<std::string>("primary")};
    }
};

template <>
struct JsonDecode<ScorekeeperRow> {
    static ScorekeeperRow decode(const JsonNode& node) {
        const JsonObjectReader object = node.object();
        return {object.optional<ScorekeeperColors>("colors"),
                object.optional<std::string>("logoUrl")};
    }
};

SchoolRecordReader::SchoolRecordReader(Configuration configuration, HttpsTransport& transport)
    : configuration_(std::move(configuration)), transport_(&transport) {}

HttpsRequest SchoolRecordReader::request(std::string_view columns, const Uuid& schoolID) const {
    HttpsRequest request;
    request.method = HttpsMethod::get;
    request.url = configuration_.sportsURL.appendingPath("rest/v1/schools")
                      .withQueryItems(
                          {{"select", std::string(columns)}, {"id", "eq." + schoolID.upperText()}})
                      .text();
    const std::string& key = configuration_.sportsPublicKey.reveal();
    request.headers.add("apikey", key);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. A prefix found later in the key does not count, and the Authorization header is then
    // still sent.
    if (key.rfind(configuration_.publishableKeyPrefix, 0) != 0) {
        request.headers.add("Authorization", "Bearer " + key);
    }
    request.totalDeadline = deadline;
    request.maximumBytes = maximumReplyBytes;
    request.followRedirects = false;
    return request;
}

void SchoolRecordReader::fetch(std::string_view columns, const Uuid& schoolID, Executor& executor,
                               Completion<std::string> completion) const {
    // The callback holds the completion but not the reader, so the reader may be destroyed while
    // the request is under way.
    transport_->send(request(columns, schoolID), executor,
                     [completion = std::move(completion)](HttpsResult result) {
                         completion(Outcome<std::string>::of([&] {
                             // A reply above the cap is the service misbehaving, not the network.
                             if (!result.ok() && result.error() != HttpsError::tooLarge) {
                                 throw HttpsFailure(result.error());
                             }
                             // reply() is reached only once ok() holds. A failed result can be
                             // nothing but tooLarge here, and it shares its text with every status
                             // other than 200, including 204 and 302.
                             if (!result.ok() || result.reply().status != 200) {
                                 throw QuelvoError(std::string(unavailableText));
                             }
                             return std::move(result).reply().body;
                         }));
                     });
}

void SchoolRecordReader::schoolBroadcastBranding(
    const Uuid& schoolID, Executor& executor,
    Completion<std::optional<SchoolBroadcastBranding>> completion) const {
    using Result = Outcome<std::optional<SchoolBroadcastBranding>>;
    // The callback carries its own copy of the reader and the school ID, because it needs them for
    // the second fetch after this method may have returned. The executor is held by reference and
    // must live until both reads are done.
    fetch("logo_url", schoolID, executor,
          [reader = *this, schoolID, &executor,
           completion = std::move(completion)](Outcome<std::string> body) {
              auto logos =
                  Outcome<std::vector<LogoRow>>::of([&] { return rows<LogoRow>(body.value()); });
              if (!logos.ok()) return completion(Result(logos.error()));
              // Zero rows or two end here with nullopt and no second request. A single row without
              // a logo goes on and gives a branding whose logo is absent.
              if (logos.value().size() != 1) return completion(Result(std::nullopt));
              reader.fetch(
                  "scoreboard_name", schoolID, executor,
                  [logoUrl = logos.value().front().logoUrl, completion](Outcome<std::string> body) {
                      // Best effort: the branding stands without a name.
                      std::optional<std::string> name;
                      // The catch-all also guards the completion below: an exception leaving this
                      // block would skip it, and the caller would get no answer.
                      try {
                          const auto names = rows<NameRow>(body.value());
                          if (names.size() == 1) name = names.front().scoreboardName;
                      } catch (...) {
                      }
                      completion(Result(SchoolBroadcastBranding{name, logoUrl}));
                  });
          });
}

void SchoolRecordReader::scoreboardColors(const Uuid& schoolID, Executor& executor,
                                          Completion<ScoreboardColors> completion) const {
    fetch("colors", schoolID, executor,
          interpreting(std::move(completion), [](const std::string& body) {
              const auto found = rows<ColorsRow>(body);
              // Both cases give a default ScoreboardColors, so the caller cannot tell an unknown
              // school from one without colours.
              if (found.size() != 1 || !found.front().colors) return ScoreboardColors();
              const SchoolColors& colors = *found.front().colors;
              // The accent stands in only for a missing secondary, not for an invalid one.
              return ScoreboardColors(colors.primary,
                                      colors.secondary ? colors.secondary : colors.accent);
          }));
}

void SchoolRecordReader::scorekeeperBranding(const Uuid& schoolID, Executor& executor,
                                             Completion<ScorekeeperBranding> completion) const {
    fetch("colors,logo_url", schoolID, executor,
          interpreting(std::move(completion), [](const std::string& body) {
              const auto found = rows<ScorekeeperRow>(body);
              if (found.size() != 1) return ScorekeeperBranding();
              // Logo and colours are independent: a row without colours still gives its logo
              // address, passed on as received.
              const ScorekeeperRow& row = found.front();
              return ScorekeeperBranding{
                  row.colors ? ScoreboardColors::validHex(row.colors->primary) : std::nullopt,
                  row.logoUrl};
          }));
}

}  // namespace quelvo
