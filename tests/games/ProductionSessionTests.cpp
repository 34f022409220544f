/*
 * Checks that a production session document is decoded, or refused with the expected error. Tests
 * take validDocument(), apply an edit to its JSON and send the serialised text through
 * Session::decode. Refusals come in layers: the set of keys is checked first, then the value
 * types, then the rules that tie values together. Shape and rule failures are QuelvoErrors
 * compared by exact message, while parser and type failures are JsonErrors. The rule tables also
 * fix which message wins when a document breaks several rules, so reordering checks in the decoder
 * can fail them.
 */
#include "games/ProductionSession.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "base/JsonError.hpp"
#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

using Json = nlohmann::json;
using Session = ProductionSession;
using Edit = std::function<void(Json&)>;

// Both ids are in lower case because capitals are refused in the tests below. At namespace scope
// they can be used in lambdas that capture nothing.
const std::string sessionId = "3f2b8c1e-9a4d-4e6f-8b2a-1c5d7e9f0a3b";
const std::string gameId = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";

// A direct, standalone session publishing one finished program.
Json validDocument() {
    // The raw string is closed and reopened around sessionId to splice it in. Optional values are
    // written as null rather than left out, since a missing key is itself a shape error.
    return Json::parse(R"({
        "schemaVersion": 1,
        "sessionId": ")" +
                       sessionId + R"(",
        "accountId": "acct_01-x",
        "code": "40213",
        "title": "Varsity Volleyball vs East",
        "origin": {"kind": "standalone", "eventId": null},
        "mode": "direct",
        "score": null,
        "destination": {"provider": "youtube", "connectionId": "conn-1", "watchUrl": null},
        "archive": {"program": false, "annotations": false},
        "fallback": {"kind": "none", "scoreboard": false},
        "inputs": [{"id": "program-1", "role": "program"}]
    })");
}

// Builds a new document for each edit, so cases cannot affect one another. An edit may call
// relay() or mix() first and then override what they set.
Json edited(const Edit& edit) {
    Json document = validDocument();
    edit(document);
    return document;
}

// Serialises the document first, so the tests go through the text parser as a real caller would.
Session decode(const Json& document) {
    return Session::decode(document.dump());
}

// Produces one object with "id" and "role" for each pair, in the order given. It accepts duplicate
// or empty ids, which the refusal cases rely on.
Json inputs(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [id, role] : entries) list.push_back({{"id", id}, {"role", role}});
    return list;
}

// Relayed through the cloud, which needs the slate fallback.
void relay(Json& d) {
    d["mode"] = "cloud-relay";
    d["fallback"]["kind"] = "slate";
}

// Mixed in the cloud from one camera.
void mix(Json& d) {
    d["mode"] = "cloud-mix";
    d["fallback"]["kind"] = "slate";
    d["inputs"] = inputs({{"cam-1", "camera"}});
}

// Returns the message of the refusal, or "(accepted)" when decoding succeeds. Other exception
// types are not caught unless they derive from QuelvoError, so an unexpected one fails the test
// instead of passing as a message.
std::string quelvoErrorOf(const Json& document) {
    try {
        decode(document);
    } catch (const QuelvoError& error) {
        return error.message();
    }
    return "(accepted)";
}

TEST(ProductionSession, ReadsAValidDocument) {
    const Session session = decode(validDocument());
    EXPECT_EQ(session.schemaVersion(), 1);
    EXPECT_EQ(session.sessionId(), sessionId);
    EXPECT_EQ(session.accountId(), "acct_01-x");
    EXPECT_EQ(session.code(), "40213");
    EXPECT_EQ(session.title(), "Varsity Volleyball vs East");
    EXPECT_EQ(session.origin().kind, Session::OriginKind::standalone);
    EXPECT_EQ(session.origin().eventId, std::nullopt);
    EXPECT_EQ(session.mode(), Session::Mode::direct);
    EXPECT_FALSE(session.score().has_value());
    EXPECT_EQ(session.destination().provider, Session::Provider::youtube);
    EXPECT_EQ(session.destination().connectionId, "conn-1");
    EXPECT_EQ(session.destination().watchUrl, std::nullopt);
    EXPECT_FALSE(session.archive().program);
    EXPECT_EQ(session.fallback().kind, Session::FallbackKind::none);
    // Fatal on failure, because the next check indexes the first input.
    ASSERT_EQ(session.inputs().size(), 1u);
    EXPECT_EQ(session.inputs()[0].role, Session::Role::program);
    EXPECT_FALSE(session.requiresCloudWorker());
    // The account id and the session id each form one segment of this path. An account id
    // containing a slash would add a segment, and such ids are refused below.
    EXPECT_EQ(session.resourceNamespace(), "quelvo/acct_01-x/" + sessionId);
}

TEST(ProductionSession, ReadsLinkedScoredCloudSessions) {
    // mix() has to run first: it sets the mode and the fallback, and the later lines replace its
    // inputs and turn on the scoreboard. The watch address shows that a port, a query and a
    // fragment are all allowed for a custom provider.
    const Session session = decode(edited([](Json& d) {
        mix(d);
        d["origin"] = {{"kind", "schools"}, {"eventId", "evt_77"}};
        d["score"] = {{"gameId", gameId}, {"owner", "cloud"}};
        d["fallback"]["scoreboard"] = true;
        d["destination"] = {{"provider", "custom"},
                            {"connectionId", "c"},
                            {"watchUrl", "https://watch.example.org:8443/live?g=1#top"}};
        d["archive"] = {{"program", true}, {"annotations", true}};
        d["inputs"] = inputs({{"cam", "camera"}, {"notes", "annotation"}, {"booth", "commentary"}});
    }));
    EXPECT_EQ(session.origin().eventId, "evt_77");
    ASSERT_TRUE(session.score().has_value());
    EXPECT_EQ(session.score()->owner, Session::OverlayOwner::cloud);
    EXPECT_TRUE(session.requiresCloudWorker());
    // Camera and commentary count as program inputs and keep their document order. The annotation
    // input is listed as private instead, though it stands between them.
    EXPECT_EQ(session.programInputIDs(), (std::vector<std::string>{"cam", "booth"}));
    EXPECT_EQ(session.privateInputIDs(), (std::vector<std::string>{"notes"}));
    // A relay needs the cloud worker just as a mix does; the direct session above does not.
    EXPECT_TRUE(decode(edited(relay)).requiresCloudWorker());
}

TEST(ProductionSession, ChecksTheShapeBeforeTheValues) {
    const std::string shape = "Session has missing or unsupported fields.";
    const std::string badInputs = "Invalid session inputs.";
    struct Case {
        const char* name;
        Edit edit;
        std::string message;
    };
    // An object with a key too many or too few, or another type in its place, gives the shape
    // message. An "inputs" value that is not an array has its own message, while a faulty element
    // inside the array is a shape error again.
    const Case cases[] = {
        {"no score key", [](Json& d) { d.erase("score"); }, shape},
        {"no eventId key", [](Json& d) { d["origin"].erase("eventId"); }, shape},
        {"extra top key", [](Json& d) { d["notes"] = "x"; }, shape},
        {"extra origin key", [](Json& d) { d["origin"]["label"] = 1; }, shape},
        {"extra destination key", [](Json& d) { d["destination"]["streamKey"] = "k"; }, shape},
        {"extra archive key", [](Json& d) { d["archive"]["audio"] = true; }, shape},
        {"extra fallback key", [](Json& d) { d["fallback"]["image"] = nullptr; }, shape},
        {"extra score key",
         [](Json& d) {
             d["score"] = {{"gameId", gameId}, {"owner", "source"}, {"x", 1}};
         },
         shape},
        {"score without owner",
         [](Json& d) {
             d["score"] = {{"gameId", gameId}};
         },
         shape},
        {"score as text", [](Json& d) { d["score"] = "none"; }, shape},
        {"origin as text", [](Json& d) { d["origin"] = "standalone"; }, shape},
        {"origin null", [](Json& d) { d["origin"] = nullptr; }, shape},
        {"extra input key", [](Json& d) { d["inputs"][0]["label"] = "x"; }, shape},
        {"input as text", [](Json& d) { d["inputs"] = {"program-1"}; }, shape},
        {"input without role", [](Json& d) { d["inputs"][0].erase("role"); }, shape},
        {"inputs as object",
         [](Json& d) {
             // Both elements are pairs starting with a string, so the JSON library builds an
             // object here, not an array of arrays.
             d["inputs"] = {{"id", "a"}, {"role", "program"}};
         },
         badInputs},
        {"inputs null", [](Json& d) { d["inputs"] = nullptr; }, badInputs},
        {"a missing key wins over bad inputs",
         [](Json& d) {
             // Two faults at once: the missing top-level key must be reported before the type of
             // "inputs" is looked at.
             d.erase("code");
             d["inputs"] = "x";
         },
         shape},
        {"shape wins over a wrong value type",
         [](Json& d) {
             // The text in place of the schema number would raise a JsonError by itself. The extra
             // origin key must be found first, which shows that nested objects are checked for
             // shape before any value is read.
             d["schemaVersion"] = "one";
             d["origin"]["x"] = 1;
         },
         shape},
        {"empty inputs pass the shape", [](Json& d) { d["inputs"] = Json::array(); },
         "Invalid input count."},
    };
    for (const Case& c : cases) EXPECT_EQ(quelvoErrorOf(edited(c.edit)), c.message) << c.name;
    // An array at the top level is a shape error, even with a valid session inside it. Bare
    // scalars and null, in the next test, raise a JsonError instead.
    EXPECT_EQ(quelvoErrorOf(Json::array({validDocument()})), shape);
}

TEST(ProductionSession, ParserAndDecoderErrorsPassThrough) {
    // Covers valid JSON that is no object, unfinished and empty text, and an object that repeats a
    // key. The repeated key must be refused, not settled by taking the last value.
    for (const char* text :
         {"1", "\"session\"", "null", "{", "", R"({"code": "1", "code": "2"})"}) {
        EXPECT_THROW(Session::decode(text), JsonError) << text;
    }
    // Each document has the right keys but one value that cannot be converted. Names such as
    // "Direct" and "Program" show that the listed words are matched by case, and 1.5 shows that a
    // fraction is not rounded to a schema number.
    const Edit valueErrors[] = {
        [](Json& d) { d["mode"] = "relay"; },
        [](Json& d) { d["mode"] = "Direct"; },
        [](Json& d) { d["schemaVersion"] = "1"; },
        [](Json& d) { d["schemaVersion"] = 1.5; },
        [](Json& d) { d["title"] = nullptr; },
        [](Json& d) { d["origin"]["kind"] = "team"; },
        [](Json& d) { d["origin"]["eventId"] = 5; },
        [](Json& d) { d["archive"]["program"] = "yes"; },
        [](Json& d) { d["inputs"][0]["role"] = "Program"; },
        [](Json& d) { d["destination"]["provider"] = nullptr; },
        [](Json& d) {
            d["score"] = {{"gameId", gameId}, {"owner", "studio"}};
        },
    };
    for (const Edit& edit : valueErrors) {
        // Kept in a variable so that the failure output can print the document that was decoded.
        const Json document = edited(edit);
        EXPECT_THROW(decode(document), JsonError) << document.dump();
    }
}

struct RuleCase {
    const char* name;
    Edit edit;
    std::string message;  // empty: accepted
};

// Translates the empty message into the text quelvoErrorOf() returns on success, so accepted and
// refused cases share one table. A failed case prints its name and the rest still run.
void expectRules(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        const std::string expected = c.message.empty() ? "(accepted)" : c.message;
        EXPECT_EQ(quelvoErrorOf(edited(c.edit)), expected) << c.name;
    }
}

TEST(ProductionSession, IdentityCodeAndTitle) {
    const std::string identity = "Invalid session identity.";
    const std::string code = "Invalid broadcast code.";
    const std::string title = "Invalid session title.";
    // Takes two UTF-16 units and four UTF-8 bytes, which lets the title cases tell apart the
    // possible ways of counting length.
    const std::string emoji = "\U0001F3D0";  // outside the Basic Multilingual Plane
    // The session id without hyphens has a 0 in place of each one, so it still has 36 characters
    // and a length check alone would let it through. The ids and codes ending in a line break
    // require the pattern to match the whole text. The Arabic-Indic digits make sure that only
    // ASCII digits form a code.
    expectRules({
        {"schema 2", [](Json& d) { d["schemaVersion"] = 2; }, "Unsupported session schema."},
        {"schema 0", [](Json& d) { d["schemaVersion"] = 0; }, "Unsupported session schema."},
        {"upper-case session id",
         [](Json& d) { d["sessionId"] = "3F2B8C1E-9A4D-4E6F-8B2A-1C5D7E9F0A3B"; }, identity},
        {"session id with line break", [](Json& d) { d["sessionId"] = sessionId + "\n"; },
         identity},
        {"session id without hyphens",
         [](Json& d) { d["sessionId"] = "3f2b8c1e09a4d04e6f08b2a01c5d7e9f0a3b"; }, identity},
        {"account id of 128", [](Json& d) { d["accountId"] = std::string(128, 'a'); }, ""},
        {"account id of 129", [](Json& d) { d["accountId"] = std::string(129, 'a'); }, identity},
        {"account id climbing out", [](Json& d) { d["accountId"] = "../etc"; }, identity},
        {"account id with slash", [](Json& d) { d["accountId"] = "a/b"; }, identity},
        {"empty account id", [](Json& d) { d["accountId"] = ""; }, identity},
        {"four digits", [](Json& d) { d["code"] = "4021"; }, code},
        {"six digits", [](Json& d) { d["code"] = "402130"; }, code},
        {"code with line break", [](Json& d) { d["code"] = "40213\n"; }, code},
        {"Arabic-Indic digits", [](Json& d) { d["code"] = "\u0664\u0660\u0662\u0661\u0663"; },
         code},
        {"code before title",
         [](Json& d) {
             // Both values are wrong, so the expected message shows that the code is checked
             // before the title.
             d["code"] = "x";
             d["title"] = "";
         },
         code},
        {"title of 200", [](Json& d) { d["title"] = std::string(200, 't'); }, ""},
        {"title of 201", [](Json& d) { d["title"] = std::string(201, 't'); }, title},
        {"100 emoji are 200 units",
         [&](Json& d) {
             // 100 emoji make 200 UTF-16 units, exactly the limit, although they take 400 bytes.
             // Counting bytes would refuse this title.
             std::string text;
             for (int i = 0; i < 100; ++i) text += emoji;
             d["title"] = text;
         },
         ""},
        {"100 emoji and one letter",
         [&](Json& d) {
             // One letter more gives 1 + 200 = 201 units and is refused. Counting code points
             // would see just 101 and accept it.
             std::string text = "a";
             for (int i = 0; i < 100; ++i) text += emoji;
             d["title"] = text;
         },
         title},
        {"title of spaces", [](Json& d) { d["title"] = "   "; }, title},
        {"title of line breaks and no-break spaces", [](Json& d) { d["title"] = "\n\u00a0\t"; },
         title},
        {"padded title is kept", [](Json& d) { d["title"] = "  Final  "; }, ""},
    });
    // Blanks at the ends matter when deciding whether a title is empty, but the stored title keeps
    // them.
    EXPECT_EQ(decode(edited([](Json& d) { d["title"] = "  Final  "; })).title(), "  Final  ");
}

TEST(ProductionSession, OriginScoreAndDestination) {
    const std::string watch = "Invalid public watch URL.";
    const std::string youtubeHost = "Invalid YouTube watch host.";
    // Makes an edit that sets provider and watch address together. It captures the pointers by
    // value because the edit runs after this call has returned; the string literals they point to
    // live as long as the program.
    const auto watchUrl = [](const char* url, const char* provider = "youtube") {
        return [=](Json& d) {
            d["destination"]["provider"] = provider;
            d["destination"]["watchUrl"] = url;
        };
    };
    // A standalone session must have a null event, while a linked one needs a well-formed id. For
    // the watch address, https, a host and the absence of user details are required for either
    // provider. YouTube adds a host check that ignores case and the port, but refuses the mobile
    // host and a host that merely begins with "youtube.com".
    expectRules({
        {"standalone with an event", [](Json& d) { d["origin"]["eventId"] = "evt"; },
         "Standalone session cannot claim a source event."},
        {"teams without an event", [](Json& d) { d["origin"]["kind"] = "teams"; },
         "A linked event is required."},
        {"schools with a bad event",
         [](Json& d) {
             // The blank makes the event id malformed, and the message is the same as for a
             // missing one.
             d["origin"] = {{"kind", "schools"}, {"eventId", "evt 1"}};
         },
         "A linked event is required."},
        {"teams with an event",
         [](Json& d) {
             d["origin"] = {{"kind", "teams"}, {"eventId", "e"}};
         },
         ""},
        {"upper-case game id",
         [](Json& d) {
             // Lower case is required for the game id as well. The owner is valid, so the id is
             // the one fault.
             d["score"] = {{"gameId", "A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D"}, {"owner", "source"}};
         },
         "Invalid scoring game identity."},
        {"source-rendered score",
         [](Json& d) {
             d["score"] = {{"gameId", gameId}, {"owner", "source"}};
         },
         ""},
        {"cloud score in relay",
         [](Json& d) {
             // relay() keeps mode and fallback consistent, leaving the score's owner as the only
             // fault. The same score is accepted in the mix case that follows.
             relay(d);
             d["score"] = {{"gameId", gameId}, {"owner", "cloud"}};
         },
         "Direct/relay scoreboard must be source-rendered."},
        {"cloud score in mix",
         [](Json& d) {
             mix(d);
             d["score"] = {{"gameId", gameId}, {"owner", "cloud"}};
         },
         ""},
        {"connection given as a URL",
         [](Json& d) { d["destination"]["connectionId"] = "rtmp://a.example/live"; },
         "Destination must be a credential reference."},
        {"null watch URL for custom", [](Json& d) { d["destination"]["provider"] = "custom"; }, ""},
        {"YouTube watch link", watchUrl("https://www.youtube.com/watch?v=dQw4w9WgXcQ"), ""},
        {"short link", watchUrl("https://youtu.be/dQw4w9WgXcQ"), ""},
        {"scheme and host in capitals", watchUrl("HTTPS://YOUTUBE.COM/live/abc"), ""},
        {"any port passes", watchUrl("https://youtube.com:444/x"), ""},
        {"plain http", watchUrl("http://www.youtube.com/watch?v=x"), watch},
        {"user name", watchUrl("https://fan@www.youtube.com/watch?v=x"), watch},
        {"password only", watchUrl("https://:pw@www.youtube.com/watch?v=x"), watch},
        {"no host", watchUrl("https:///watch?v=x"), watch},
        {"no scheme", watchUrl("www.youtube.com/watch?v=x"), watch},
        {"not a URL", watchUrl("https://exa mple.com/"), watch},
        {"other host for youtube", watchUrl("https://vimeo.com/123"), youtubeHost},
        {"look-alike host", watchUrl("https://youtube.com.example.net/watch"), youtubeHost},
        {"mobile host", watchUrl("https://m.youtube.com/watch?v=x"), youtubeHost},
        {"other host for custom", watchUrl("https://vimeo.com/123", "custom"), ""},
        {"http for custom", watchUrl("http://vimeo.com/123", "custom"), watch},
    });
}

TEST(ProductionSession, ModesFallbacksAndInputs) {
    const std::string fallback = "Invalid fallback for production mode.";
    const std::string count = "Invalid input count.";
    const std::string ids = "Invalid/duplicate input IDs.";
    const std::string mixRoles = "Cloud mix v1 needs one camera and no finished program.";
    const std::string oneProgram =
        "Direct/relay needs one finished program, without extra commentary.";
    // Adds a source-rendered score, the owner that direct and relay sessions accept, so the score
    // itself causes no refusal in the cases using it.
    const auto scored = [](Json& d) { d["score"] = {{"gameId", gameId}, {"owner", "source"}}; };
    // Turns both archives on, which an annotation input requires. Cases using it can then fail for
    // another reason only.
    const auto bothArchives = [](Json& d) {
        d["archive"] = {{"program", true}, {"annotations", true}};
    };
    // The expected fallback depends on the mode: "none" for direct, "slate" for relay and mix. The
    // input cases each start from a consistent mode, so that the fallback rule does not answer
    // before the rule under test.
    expectRules({
        {"direct with slate", [](Json& d) { d["fallback"]["kind"] = "slate"; }, fallback},
        {"mix with none",
         [](Json& d) {
             mix(d);
             // Must come after mix(), which would otherwise set the fallback back to "slate".
             d["fallback"]["kind"] = "none";
         },
         fallback},
        {"relay with none",
         [](Json& d) {
             relay(d);
             d["fallback"]["kind"] = "none";
         },
         fallback},
        {"fallback scoreboard in direct",
         [=](Json& d) {
             // The score is present, so it is the direct mode that rules out the fallback
             // scoreboard. The next case turns this round, with a relay but no score.
             scored(d);
             d["fallback"]["scoreboard"] = true;
         },
         "Fallback scoreboard needs cloud and a scoring game."},
        {"fallback scoreboard without a score",
         [](Json& d) {
             relay(d);
             d["fallback"]["scoreboard"] = true;
         },
         "Fallback scoreboard needs cloud and a scoring game."},
        {"fallback scoreboard in relay with a score",
         [=](Json& d) {
             relay(d);
             scored(d);
             d["fallback"]["scoreboard"] = true;
         },
         ""},
        {"17 inputs",
         [](Json& d) {
             mix(d);
             // mix() already supplies one camera, so 16 commentaries make 17 inputs, one over the
             // limit.
             for (int i = 0; i < 16; ++i) {
                 d["inputs"].push_back(
                     {{"id", "booth-" + std::to_string(i)}, {"role", "commentary"}});
             }
         },
         count},
        {"16 inputs",
         [](Json& d) {
             mix(d);
             // One camera and 15 commentaries make 16 inputs, the largest number accepted.
             for (int i = 0; i < 15; ++i) {
                 d["inputs"].push_back(
                     {{"id", "booth-" + std::to_string(i)}, {"role", "commentary"}});
             }
         },
         ""},
        {"duplicate ids",
         [](Json& d) {
             mix(d);
             // The roles are a valid mix, so the repeated id alone causes the refusal. The next
             // case shows that ids are compared by case: "cam" and "Cam" are different.
             d["inputs"] = inputs({{"cam", "camera"}, {"cam", "commentary"}});
         },
         ids},
        {"ids differing in case",
         [](Json& d) {
             mix(d);
             d["inputs"] = inputs({{"cam", "camera"}, {"Cam", "commentary"}});
         },
         ""},
        {"id with a blank",
         [](Json& d) {
             d["inputs"] = inputs({{"program 1", "program"}});
         },
         ids},
        {"empty id",
         [](Json& d) {
             d["inputs"] = inputs({{"", "program"}});
         },
         ids},
        {"mix with camera and commentary",
         [](Json& d) {
             mix(d);
             d["inputs"] = inputs({{"cam", "camera"}, {"booth", "commentary"}});
         },
         ""},
        {"mix with two cameras",
         [](Json& d) {
             // A mix takes exactly one camera: two are refused here, and none is refused further
             // down even with commentary present.
             mix(d);
             d["inputs"] = inputs({{"cam", "camera"}, {"cam2", "camera"}});
         },
         mixRoles},
        {"mix with a program",
         [](Json& d) {
             mix(d);
             d["inputs"] = inputs({{"cam", "camera"}, {"pgm", "program"}});
         },
         mixRoles},
        {"mix without a camera",
         [](Json& d) {
             mix(d);
             d["inputs"] = inputs({{"booth", "commentary"}});
         },
         mixRoles},
        {"relay with commentary",
         [](Json& d) {
             // Commentary is welcome in a mix but not here, where the finished program must be the
             // one input heard or seen by the public.
             relay(d);
             d["inputs"] = inputs({{"pgm", "program"}, {"booth", "commentary"}});
         },
         oneProgram},
        {"direct with a camera",
         [](Json& d) {
             d["inputs"] = inputs({{"pgm", "program"}, {"cam", "camera"}});
         },
         oneProgram},
        {"direct with two programs",
         [](Json& d) {
             d["inputs"] = inputs({{"a", "program"}, {"b", "program"}});
         },
         oneProgram},
        {"relay with an annotation and both archives",
         [=](Json& d) {
             // An annotation does not count against the one-program rule, provided that the mode
             // is relay and both archives are on.
             relay(d);
             bothArchives(d);
             d["inputs"] = inputs({{"pgm", "program"}, {"notes", "annotation"}});
         },
         ""},
        {"relay with an annotation, program archive off",
         [](Json& d) {
             // This also breaks the rule that the annotation archive needs the program archive.
             // With an annotation input present, the message about private input comes first.
             relay(d);
             d["archive"] = {{"program", false}, {"annotations", true}};
             d["inputs"] = inputs({{"pgm", "program"}, {"notes", "annotation"}});
         },
         "Private input needs both archives."},
        {"direct with an annotation",
         [=](Json& d) {
             // With both archives on, the private input rule is met, so the refusal comes from the
             // direct mode.
             bothArchives(d);
             d["inputs"] = inputs({{"pgm", "program"}, {"notes", "annotation"}});
         },
         "Direct annotation is not supported."},
        {"direct with annotation archive only",
         [](Json& d) {
             // No annotation input is present: the archive flag alone is enough for a refusal in
             // direct mode, and this message wins over the one about the missing program archive.
             d["archive"] = {{"program", false}, {"annotations", true}};
         },
         "Direct annotation is not supported."},
        {"relay with annotation archive only",
         [](Json& d) {
             // Without an annotation input the private input rule does not apply, which leaves the
             // dependence of one archive on the other as the reason.
             relay(d);
             d["archive"] = {{"program", false}, {"annotations", true}};
         },
         "Annotation alignment needs program archive."},
        {"program archive alone", [](Json& d) { d["archive"]["program"] = true; }, ""},
    });
}

}  // namespace
}  // namespace quelvo
