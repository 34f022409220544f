/*
 * Turns a JSON document into a production session, or throws. Decoding runs in three stages that
 * depend on their order: the key check proves that every object has exactly its expected keys, the
 * typed readers then convert the values, and validate() finally applies the rules that tie fields
 * together. The mode drives most of those rules, fixing the fallback, the permitted input roles
 * and who may draw the scoreboard. The derived lists and the resource namespace rely on these
 * checks having passed.
 */
#include "games/ProductionSession.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "base/JsonReader.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "base/Url.hpp"
#include "games/StreamingEndpoints.hpp"

namespace quelvo {

using Session = ProductionSession;

namespace {

// ---- The shape of the document: keys only. ----

[[noreturn]] void refuseShape() {
    throw QuelvoError("Session has missing or unsupported fields.");
}

// An object whose keys are exactly `keys`.
void requireKeys(const nlohmann::json& value, std::initializer_list<std::string_view> keys) {
    // Equal counts plus every listed key found leave no room for an extra one, provided the list
    // has no repeats. For "kind" and "eventId", an object with "kind" and "id" passes the count
    // but fails the lookup.
    if (!value.is_object() || value.size() != keys.size()) refuseShape();
    for (std::string_view key : keys) {
        if (value.find(key) == value.end()) refuseShape();
    }
}

void checkShape(const nlohmann::json& document) {
    // The top level comes first because the at() calls below need these keys to exist. Only keys
    // are checked here, so an optional value must still be written out, as null.
    requireKeys(document, {"schemaVersion", "sessionId", "accountId", "code", "title", "origin",
                           "mode", "score", "destination", "archive", "fallback", "inputs"});
    requireKeys(document.at("origin"), {"kind", "eventId"});
    requireKeys(document.at("destination"), {"provider", "connectionId", "watchUrl"});
    requireKeys(document.at("archive"), {"program", "annotations"});
    requireKeys(document.at("fallback"), {"kind", "scoreboard"});
    // The "score" key is mandatory but its value may be null, meaning no scoring game.
    if (!document.at("score").is_null()) requireKeys(document.at("score"), {"gameId", "owner"});
    const nlohmann::json& inputs = document.at("inputs");
    if (!inputs.is_array()) throw QuelvoError("Invalid session inputs.");
    for (const nlohmann::json& input : inputs) requireKeys(input, {"id", "role"});
}

// ---- The typed records. ----

template <class Enum, std::size_t N>
Enum rawValueOf(const JsonNode& node,
                const std::array<std::pair<std::string_view, Enum>, N>& cases) {
    // Matches the exact text, including case. The final fail() throws, which is why no value is
    // returned after the loop.
    const std::string text = node.as<std::string>();
    for (const auto& [raw, value] : cases) {
        if (raw == text) return value;
    }
    node.fail("is not one of its allowed values");
}

// The document's words differ from the enumerators here: "cloud-relay" is relay and "cloud-mix" is
// mix.
constexpr std::array<std::pair<std::string_view, Session::Mode>, 3> modes{{
    {"direct", Session::Mode::direct},
    {"cloud-relay", Session::Mode::relay},
    {"cloud-mix", Session::Mode::mix},
}};
constexpr std::array<std::pair<std::string_view, Session::OriginKind>, 3> originKinds{{
    {"standalone", Session::OriginKind::standalone},
    {"teams", Session::OriginKind::teams},
    {"schools", Session::OriginKind::schools},
}};
constexpr std::array<std::pair<std::string_view, Session::OverlayOwner>, 2> overlayOwners{{
    {"source", Session::OverlayOwner::source},
    {"cloud", Session::OverlayOwner::cloud},
}};
constexpr std::array<std::pair<std::string_view, Session::Provider>, 2> providers{{
    {"youtube", Session::Provider::youtube},
    {"custom", Session::Provider::custom},
}};
constexpr std::array<std::pair<std::string_view, Session::FallbackKind>, 2> fallbackKinds{{
    {"none", Session::FallbackKind::none},
    {"slate", Session::FallbackKind::slate},
}};
constexpr std::array<std::pair<std::string_view, Session::Role>, 4> roles{{
    {"program", Session::Role::program},
    {"camera", Session::Role::camera},
    {"commentary", Session::Role::commentary},
    {"annotation", Session::Role::annotation},
}};

}  // namespace

// The unnamed namespace is closed around these specialisations because they must be declared in a
// namespace enclosing the primary template. They also have to precede decode() below, whose
// required<> and optional<> calls use them.
template <>
struct JsonDecode<Session::Origin> {
    static Session::Origin decode(const JsonNode& node) {
        const auto object = node.object();
        // Aggregate initialisation goes by position, so the values must follow the member order of
        // the struct; the same holds for the readers below.
        return {rawValueOf(object.field("kind"), originKinds),
                object.optional<std::string>("eventId")};
    }
};

template <>
struct JsonDecode<Session::Score> {
    static Session::Score decode(const JsonNode& node) {
        const auto object = node.object();
        return {object.required<std::string>("gameId"),
                rawValueOf(object.field("owner"), overlayOwners)};
    }
};

template <>
struct JsonDecode<Session::Destination> {
    static Session::Destination decode(const JsonNode& node) {
        const auto object = node.object();
        return {rawValueOf(object.field("provider"), providers),
                object.required<std::string>("connectionId"),
                object.optional<std::string>("watchUrl")};
    }
};

template <>
struct JsonDecode<Session::Archive> {
    static Session::Archive decode(const JsonNode& node) {
        const auto object = node.object();
        return {object.required<bool>("program"), object.required<bool>("annotations")};
    }
};

template <>
struct JsonDecode<Session::Fallback> {
    static Session::Fallback decode(const JsonNode& node) {
        const auto object = node.object();
        return {rawValueOf(object.field("kind"), fallbackKinds),
                object.required<bool>("scoreboard")};
    }
};

template <>
struct JsonDecode<Session::Input> {
    static Session::Input decode(const JsonNode& node) {
        const auto object = node.object();
        return {object.required<std::string>("id"), rawValueOf(object.field("role"), roles)};
    }
};

namespace {

// ---- The fixed text forms, each matched against the whole value. ----

bool isLowerHex(char c) {
    // Upper-case digits are refused, so an identifier has one spelling only and can be compared as
    // plain text.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// 8-4-4-4-12 lower-case hexadecimal digits.
bool isLowerUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each group's length plus its hyphen gives the next position: 8, then 8 + 1 + 4 = 13, 18
        // and 23; twelve more digits end at 36.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isLowerHex(text[i])) return false;
    }
    return true;
}

// 1 to 128 ASCII letters, digits, "_" and "-".
bool isIdentifier(std::string_view text) {
    // The character set excludes "/", which resourceNamespace() uses as its separator.
    return !text.empty() && text.size() <= 128 &&
           std::all_of(text.begin(), text.end(), text::isAsciiTokenCharacter);
}

bool isBroadcastCode(std::string_view text) {
    // The code stays text, so leading zeros count: "00421" is valid and "421" is not.
    return text.size() == 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, takes two:
// 100 of them fill the limit.
constexpr std::size_t maxTitleUnits = 200;
constexpr std::size_t maxInputs = 16;

// The condition is evaluated before the call, so an optional read inside it must be guarded there
// or by an enclosing check.
void require(bool holds, const char* message) {
    if (!holds) throw QuelvoError(message);
}

void validateWatchUrl(std::string_view text, Session::Provider provider) {
    const auto url = Url::parse(text);
    const bool valid = url && url->scheme() && text::asciiLowercased(*url->scheme()) == "https" &&
                       url->host() && !url->host()->empty() && !url->user() && !url->password();
    // Must throw before the host is read below, since the address or its host may be absent.
    require(valid, "Invalid public watch URL.");
    // Only YouTube restricts the host; a custom provider may name any host over https.
    if (provider == Session::Provider::youtube) {
        require(
            StreamingEndpoints::standard().isYoutubeWatchHost(text::asciiLowercased(*url->host())),
            "Invalid YouTube watch host.");
    }
}

}  // namespace

Session ProductionSession::decode(std::string_view document) {
    const JsonNode root = parseJson(document, maxDocumentBytes);
    // JSON text proper: a bare value at the top is not a document.
    if (!root.value().is_object() && !root.value().is_array()) {
        root.fail("is neither an object nor an array");
    }
    // Has to precede the typed reads, which would not notice an unexpected key.
    checkShape(root.value());

    const JsonObjectReader object = root.object();
    Session session;
    session.schemaVersion_ = object.required<std::int64_t>("schemaVersion");
    session.sessionId_ = object.required<std::string>("sessionId");
    session.accountId_ = object.required<std::string>("accountId");
    session.code_ = object.required<std::string>("code");
    session.title_ = object.required<std::string>("title");
    session.origin_ = object.required<Origin>("origin");
    session.mode_ = rawValueOf(object.field("mode"), modes);
    // A null score becomes an empty optional, and validate() then skips the scoring rules.
    session.score_ = object.optional<Score>("score");
    session.destination_ = object.required<Destination>("destination");
    session.archive_ = object.required<Archive>("archive");
    session.fallback_ = object.required<Fallback>("fallback");
    session.inputs_ = object.required<std::vector<Input>>("inputs");
    // The last step before the session leaves this function; the constructor is private, so a
    // document that breaks a rule yields an exception and no session.
    session.validate();
    return session;
}

void ProductionSession::validate() const {
    require(schemaVersion_ == 1, "Unsupported session schema.");
    require(isLowerUuid(sessionId_) && isIdentifier(accountId_), "Invalid session identity.");
    require(isBroadcastCode(code_), "Invalid broadcast code.");
    // Trimming serves only the blank test. The title is kept with its outer spaces, and they count
    // towards the length.
    require(!text::trimmed(title_).empty() && text::utf16Length(title_) <= maxTitleUnits,
            "Invalid session title.");

    if (origin_.kind == OriginKind::standalone) {
        // Presence alone is refused, so even an empty event text fails for a standalone session.
        require(!origin_.eventId, "Standalone session cannot claim a source event.");
    } else {
        require(origin_.eventId && isIdentifier(*origin_.eventId), "A linked event is required.");
    }

    if (score_) {
        require(isLowerUuid(score_->gameId), "Invalid scoring game identity.");
        // Only a mix can have the cloud draw the scoreboard; in direct and relay modes the source
        // must own it.
        require(score_->owner != OverlayOwner::cloud || mode_ == Mode::mix,
                "Direct/relay scoreboard must be source-rendered.");
    }

    require(isIdentifier(destination_.connectionId), "Destination must be a credential reference.");
    if (destination_.watchUrl) validateWatchUrl(*destination_.watchUrl, destination_.provider);

    // The fallback kind is not a free choice: direct requires none, while relay and mix both
    // require the slate.
    const FallbackKind expectedFallback =
        mode_ == Mode::direct ? FallbackKind::none : FallbackKind::slate;
    require(fallback_.kind == expectedFallback, "Invalid fallback for production mode.");
    // A mix with a slate and a null score is refused if it asks for the scoreboard, as there is no
    // game to show.
    require(!fallback_.scoreboard || (mode_ != Mode::direct && score_),
            "Fallback scoreboard needs cloud and a scoring game.");

    require(!inputs_.empty() && inputs_.size() <= maxInputs, "Invalid input count.");
    // The views point into the strings of inputs_, which stay unchanged for the whole call. An
    // insertion that reports false reveals a repeated id.
    std::set<std::string_view> ids;
    for (const Input& input : inputs_) {
        require(isIdentifier(input.id) && ids.insert(input.id).second,
                "Invalid/duplicate input IDs.");
    }

    const auto count = [this](Role role) {
        return std::count_if(inputs_.begin(), inputs_.end(),
                             [role](const Input& input) { return input.role == role; });
    };
    const auto annotations = count(Role::annotation);
    if (mode_ == Mode::mix) {
        // Commentary and annotation inputs are not limited here: one camera with two commentaries
        // passes, within the overall input limit.
        require(count(Role::program) == 0 && count(Role::camera) == 1,
                "Cloud mix v1 needs one camera and no finished program.");
    } else {
        require(
            count(Role::program) == 1 && count(Role::camera) == 0 && count(Role::commentary) == 0,
            "Direct/relay needs one finished program, without extra commentary.");
        // Direct mode is therefore left with exactly one input, the program. A relay may add
        // annotations beside its program, up to 15 under the limit of 16.
        if (mode_ == Mode::direct) {
            require(annotations == 0 && !archive_.annotations,
                    "Direct annotation is not supported.");
        }
    }
    require(annotations == 0 || (archive_.program && archive_.annotations),
            "Private input needs both archives.");
    // Covers the case the rule above lets through, an annotation archive requested without an
    // annotation input. That is allowed as long as the program is archived too.
    require(!archive_.annotations || archive_.program,
            "Annotation alignment needs program archive.");
}

bool ProductionSession::requiresCloudWorker() const {
    return mode_ == Mode::relay || mode_ == Mode::mix;
}

// With privateInputIDs() this splits the inputs in two with no overlap. In direct and relay modes
// the result is the single program id; in a mix it is the camera and any commentaries.
std::vector<std::string> ProductionSession::programInputIDs() const {
    std::vector<std::string> ids;
    for (const Input& input : inputs_) {
        if (input.role != Role::annotation) ids.push_back(input.id);
    }
    return ids;
}

// Empty in direct mode, where annotation inputs are refused.
std::vector<std::string> ProductionSession::privateInputIDs() const {
    std::vector<std::string> ids;
    for (const Input& input : inputs_) {
        if (input.role == Role::annotation) ids.push_back(input.id);
    }
    return ids;
}

std::string ProductionSession::resourceNamespace() const {
    // Neither part can contain "/" once validated, so two different account and session pairs
    // cannot produce the same text.
    return "quelvo/" + accountId_ + "/" + sessionId_;
}

}  // namespace quelvo
