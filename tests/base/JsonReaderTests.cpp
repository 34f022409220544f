/*
 * Tests reading JSON in two stages: parsing the text under a byte limit and a depth limit, then
 * asking an object or array reader for typed values. Two parameterized tables cover the refusals,
 * one for single values and one for whole documents, and both check the path and the problem that
 * JsonError carries. The remaining tests cover the limits themselves, accepted values, optional
 * and unknown keys, decoding into a custom type, and snake_case keys read under camelCase names.
 */
#include "base/JsonReader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace quelvo {
namespace {

// Byte limit for tests that are not about length.
constexpr std::size_t limit = 4096;

// One row of the table. The document must make either the parse or the read function throw, with
// this path and a problem that begins with this text.
struct Refusal {
    const char* name;
    std::string document;
    std::function<void(const JsonObjectReader&)> read;
    const char* path;
    const char* problem;  // the start of the problem text
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class JsonReaderRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(JsonReaderRefusal, NamesThePathAndTheProblem) {
    const Refusal& refusal = GetParam();
    try {
        // Parsing sits inside the try as well, because the duplicate-key rows are refused there,
        // before their empty read function is called.
        refusal.read(parseJsonObject(refusal.document, limit));
        FAIL() << "accepted " << refusal.document;
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), refusal.path) << error.what();
        // rfind with position 0 matches at the start or nowhere, which makes it a prefix test. "is
        // out of range" therefore also accepts a text that goes on with the bounds.
        EXPECT_EQ(error.problem().rfind(refusal.problem, 0), 0u) << error.what();
    }
}

// Reads an int, so the rows that use it share one path, and their documents differ just in what
// stands under "count".
const auto readCount = [](const JsonObjectReader& r) { r.required<int>("count"); };

// For integers the notation decides, not the value: 2.0 and 1e2 are whole numbers but are still
// refused. 2147483648 and -2147483649 lie one step outside a 32-bit int. Rows with an empty read
// function expect the parse itself to fail. The date row is refused for its fraction, and "AAA"
// lacks the padding character that would complete its group of four.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderRefusal,
    ::testing::Values(
        Refusal{"IntegerGivenTrue", R"({"count": true})", readCount, "$.count",
                "is not an integer"},
        Refusal{"IntegerGivenFraction", R"({"count": 1.5})", readCount, "$.count",
                "is not an integer"},
        Refusal{"IntegerGivenWholeFloat", R"({"count": 2.0})", readCount, "$.count",
                "is not an integer"},
        Refusal{"IntegerGivenExponent", R"({"count": 1e2})", readCount, "$.count",
                "is not an integer"},
        Refusal{"IntegerGivenString", R"({"count": "1"})", readCount, "$.count",
                "is not an integer"},
        Refusal{"IntegerAboveItsType", R"({"count": 2147483648})", readCount, "$.count",
                "is out of range"},
        Refusal{"IntegerBelowItsType", R"({"count": -2147483649})", readCount, "$.count",
                "is out of range"},
        Refusal{"NegativeForUnsigned", R"({"port": -1})",
                [](const JsonObjectReader& r) { r.required<std::uint16_t>("port"); }, "$.port",
                "is out of range (0 to 65535)"},
        Refusal{"IntegerAboveGivenMaximum", R"({"port": 65536})",
                [](const JsonObjectReader& r) { r.field("port").integer<int>(1, 65535); }, "$.port",
                "is out of range (1 to 65535)"},
        Refusal{"IntegerBelowGivenMinimum", R"({"port": 0})",
                [](const JsonObjectReader& r) { r.field("port").integer<int>(1, 65535); }, "$.port",
                "is out of range (1 to 65535)"},
        Refusal{"MissingRequiredKey", R"({"other": 1})", readCount, "$.count", "is missing"},
        Refusal{"NullRequiredKey", R"({"count": null})", readCount, "$.count", "is null"},
        Refusal{"StringGivenNumber", R"({"name": 5})",
                [](const JsonObjectReader& r) { r.required<std::string>("name"); }, "$.name",
                "is not a string"},
        Refusal{"BoolGivenNumber", R"({"on": 1})",
                [](const JsonObjectReader& r) { r.required<bool>("on"); }, "$.on",
                "is not true or false"},
        Refusal{"DoubleGivenBool", R"({"gain": false})",
                [](const JsonObjectReader& r) { r.required<double>("gain"); }, "$.gain",
                "is not a number"},
        Refusal{"OptionalOfWrongType", R"({"title": 7})",
                [](const JsonObjectReader& r) { r.optional<std::string>("title"); }, "$.title",
                "is not a string"},
        Refusal{"DuplicateKeyAtTop", R"({"count": 1, "count": 2})", [](const JsonObjectReader&) {},
                "$.count", "appears more than once"},
        Refusal{"DuplicateKeyNested", R"({"a": [1, {"b": {"c": 1, "c": 1}}]})",
                [](const JsonObjectReader&) {}, "$.a[1].b.c", "appears more than once"},
        Refusal{"NestedWrongType", R"({"game": {"segments": [{"file": "a"}, {"file": 3}]}})",
                [](const JsonObjectReader& r) {
                    auto segments = r.required<JsonObjectReader>("game").field("segments");
                    // Element 0 holds a string and passes, so the error must come from element 1,
                    // and the index in the path shows that each element knows its position.
                    for (std::size_t i = 0; i < segments.array().size(); ++i) {
                        segments.array().at(i).object().required<std::string>("file");
                    }
                },
                "$.game.segments[1].file", "is not a string"},
        Refusal{"ArrayElementOfWrongType", R"({"ids": [1, 2, "3"]})",
                [](const JsonObjectReader& r) { r.required<std::vector<int>>("ids"); }, "$.ids[2]",
                "is not an integer"},
        Refusal{"ObjectGivenArray", R"({"game": []})",
                [](const JsonObjectReader& r) { r.required<JsonObjectReader>("game"); }, "$.game",
                "is not an object"},
        Refusal{"UnknownKeyWhenRefused", R"({"count": 1, "extra": true})",
                [](const JsonObjectReader& r) {
                    // "name" is allowed but absent from the document, which is no error: the check
                    // looks for extra keys, not missing ones.
                    r.refuseUnknownKeys({"count", "name"});
                },
                "$.extra", "is not a known key"},
        Refusal{"DateInAnotherForm", R"({"createdAt": "2026-12-31T01:23:45.250Z"})",
                [](const JsonObjectReader& r) { r.required<SystemTime>("createdAt"); },
                "$.createdAt", "is not an ISO 8601 date and time"},
        Refusal{"UuidWithBraces", R"({"id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"})",
                [](const JsonObjectReader& r) { r.required<Uuid>("id"); }, "$.id", "is not a UUID"},
        Refusal{"BytesNotBase64", R"({"key": "AAA"})",
                [](const JsonObjectReader& r) { r.field("key").base64(); }, "$.key",
                "is not Base64"}));

// Needs no path, since a refused document is reported at the root, "$".
struct DocumentRefusal {
    const char* name;
    std::string text;
    const char* problem;
};

void PrintTo(const DocumentRefusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class JsonDocumentRefusal : public ::testing::TestWithParam<DocumentRefusal> {};

TEST_P(JsonDocumentRefusal, RefusesTheWholeDocument) {
    try {
        // Every row gets the limit of 64 bytes, so a row about anything but length has to stay
        // within it.
        parseJsonObject(GetParam().text, 64);
        FAIL() << "accepted";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "$");
        EXPECT_EQ(error.problem().rfind(GetParam().problem, 0), 0u) << error.what();
    }
}

// The row over the limit has 7 bytes before its 60 letters and 2 after, 69 in all. In the first
// UTF-8 row 0x28 cannot continue the sequence that 0xC3 opens; in the next, the three bytes encode
// a surrogate, which UTF-8 forbids. 1e999 and -1e400 are correct JSON grammar but would overflow a
// double to infinity, so they are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDocumentRefusal,
    ::testing::Values(
        DocumentRefusal{"TopLevelArray", "[1, 2]", "is not an object"},
        DocumentRefusal{"TopLevelString", R"("text")", "is not an object"},
        DocumentRefusal{"OverTheByteLimit", R"({"a": ")" + std::string(60, 'x') + R"("})",
                        "is longer than 64 bytes"},
        DocumentRefusal{"InvalidUtf8InString", "{\"a\": \"\xC3\x28\"}", "is not valid JSON"},
        DocumentRefusal{"EncodedSurrogate", "{\"a\": \"\xED\xA0\x80\"}", "is not valid JSON"},
        DocumentRefusal{"LoneSurrogateEscape", R"({"a": "\ud800"})", "is not valid JSON"},
        DocumentRefusal{"TrailingComma", R"({"a": 1,})", "is not valid JSON"},
        DocumentRefusal{"TrailingGarbage", R"({"a": 1} x)", "is not valid JSON"},
        DocumentRefusal{"Comment", "{\"a\": 1 /* no */}", "is not valid JSON"},
        DocumentRefusal{"Empty", "", "is not valid JSON"},
        DocumentRefusal{"NumberBeyondADouble", R"({"a": 1e999})", "is not valid JSON"},
        DocumentRefusal{"NegativeNumberBeyondADouble", R"({"a": [-1e400]})", "is not valid JSON"}));

// Two levels give "[[]]": the innermost array is empty and counts as a level.
std::string nestedArrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JsonReader, AcceptsNestingUpToTheFixedDepth) {
    // Exactly maxJsonDepth levels must pass. The size is 1 because the outermost array holds one
    // element, the next array.
    EXPECT_EQ(parseJsonArray(nestedArrays(maxJsonDepth), limit * 2).size(), 1u);
}

TEST(JsonReader, RefusesNestingBeyondTheFixedDepthWithThePathOfTheDeepestLevel) {
    std::string path = "$";
    // The outermost object is at "$" and each level below adds ".a", so the first object that is
    // too deep, number maxJsonDepth + 1, has maxJsonDepth steps in its path.
    for (std::size_t level = 0; level < maxJsonDepth; ++level) path += ".a";
    std::string text;
    // Runs one time more than the loop above, to open the one object too many. The closing braces
    // match that count, so depth is the sole thing wrong with the text.
    for (std::size_t level = 0; level <= maxJsonDepth; ++level) text += R"({"a": )";
    text += "1" + std::string(maxJsonDepth + 1, '}');
    try {
        parseJsonObject(text, limit * 2);
        FAIL() << "accepted";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.problem(), "is nested deeper than 512 levels");
    }
}

TEST(JsonReader, RefusesAMebibyteOfOpenArraysAsTooDeep) {
    // The brackets are not closed, so the text is invalid as well as too deep. The depth must be
    // noticed on the way down, before the end of the text is reached. The limit passed equals the
    // text's size, which keeps the length check from answering first.
    const std::string text(1 << 20, '[');
    try {
        parseJson(text, text.size());
        FAIL() << "accepted";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.problem(), "is nested deeper than 512 levels");
    }
}

TEST(JsonReader, AcceptsADocumentExactlyAtTheByteLimit) {
    const std::string text = R"({"a": ")" + std::string(55, 'x') + R"("})";
    // Guards the sum of 7 + 55 + 2 bytes, so that an edit to the text cannot move the test off the
    // boundary unnoticed.
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(parseJsonObject(text, 64).required<std::string>("a"), std::string(55, 'x'));
}

TEST(JsonReader, ReadsTypedValuesAndTheirLimits) {
    // The numbers sit at edges: -128 is the lowest int8_t, and 18446744073709551615 is the highest
    // uint64_t, too large for a signed 64-bit integer. "gain" is written as an integer but read as
    // a double.
    const auto object = parseJsonObject(R"({
        "name": "Centrál", "live": false, "small": -128, "big": 18446744073709551615,
        "gain": 3, "ratio": -0.25, "when": "2026-12-31T01:23:45Z",
        "id": "6f9619ff-8b86-d011-b42d-00c04fc964ff", "token": "abc",
        "logo": "AAEC/w==", "styles": {"water_polo": "compact", "Soccer": "clear"}
    })",
                                        limit);
    EXPECT_EQ(object.required<std::string>("name"), "Centrál");
    EXPECT_FALSE(object.required<bool>("live"));
    EXPECT_EQ(object.required<std::int8_t>("small"), -128);
    EXPECT_EQ(object.required<std::uint64_t>("big"), UINT64_MAX);
    EXPECT_EQ(object.required<double>("gain"), 3.0);
    EXPECT_EQ(object.required<double>("ratio"), -0.25);
    EXPECT_EQ(formatInternetDate(object.required<SystemTime>("when")), "2026-12-31T01:23:45Z");
    // The document has the letters in lower case, while upperText gives them in upper case.
    EXPECT_EQ(object.required<Uuid>("id").upperText(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(object.required<Secret>("token").reveal(), "abc");
    EXPECT_EQ(object.field("logo").base64(), (Bytes{0, 1, 2, 255}));
    const auto styles = object.required<std::map<std::string, std::string>>("styles");
    // The keys of a map are data: under the default key style "water_polo" comes out as written.
    EXPECT_EQ(styles,
              (std::map<std::string, std::string>{{"Soccer", "clear"}, {"water_polo", "compact"}}));
}

TEST(JsonReader, OptionalKeysAbsentOrNullReadAsNothing) {
    const auto object = parseJsonObject(R"({"title": null, "code": "40619"})", limit);
    EXPECT_EQ(object.optional<std::string>("title"), std::nullopt);
    EXPECT_EQ(object.optional<std::string>("missing"), std::nullopt);
    EXPECT_EQ(object.optional<std::string>("code"), "40619");
    // A key with a null value counts as absent here too, so contains agrees with optional.
    EXPECT_FALSE(object.contains("title"));
    EXPECT_FALSE(object.contains("missing"));
    EXPECT_TRUE(object.contains("code"));
}

TEST(JsonReader, IgnoresUnknownKeysUnlessRefused) {
    const auto object = parseJsonObject(R"({"count": 1, "extra": {"deep": [1]}})", limit);
    EXPECT_EQ(object.required<int>("count"), 1);
    // "deep" is not in the list and still passes, because the check covers this object's own keys
    // and not those of nested objects.
    EXPECT_NO_THROW(object.refuseUnknownKeys({"count", "extra"}));
}

TEST(JsonReader, ReadsTopLevelArraysAndTheirElements) {
    const auto array = parseJsonArray(R"([{"name": "a"}, {"name": "b"}])", limit);
    ASSERT_EQ(array.size(), 2u);
    EXPECT_EQ(array.at(1).object().required<std::string>("name"), "b");
    // An index equal to the size must throw and not read past the end.
    EXPECT_THROW(array.at(2), JsonError);
    EXPECT_THROW(parseJsonArray(R"({"a": 1})", limit), JsonError);
}

// Duplicates are counted within one object: "id" occurs four times here, each time in an object of
// its own.
TEST(JsonReader, SameKeyInSiblingObjectsIsNoDuplicate) {
    const auto object =
        parseJsonObject(R"({"a": {"id": 1}, "b": {"id": 2}, "c": [{"id": 3}, {"id": 4}]})", limit);
    EXPECT_EQ(object.required<JsonObjectReader>("b").required<int>("id"), 2);
}

// A small type of the test's own, to show that required and vectors of values work with any type
// that has a JsonDecode.
struct Branding {
    std::string name;
    std::optional<std::string> primaryColor;
};

}  // namespace

// The unnamed namespace is closed around this, as the template can be specialized only from a
// namespace that encloses it.
template <>
struct JsonDecode<Branding> {
    static Branding decode(const JsonNode& node) {
        // The names asked for below are camelCase while the document has snake_case, so the nested
        // node must carry the key style chosen at the parse.
        const auto object = node.object();
        // Members in a braced list are evaluated left to right, so a missing name is reported
        // before a bad colour.
        return {object.required<std::string>("scoreboardName"),
                object.optional<std::string>("primaryColor")};
    }
};

namespace {

TEST(JsonReader, SnakeCaseWireKeysAnswerCamelCaseNames) {
    // An underscore between words is dropped and the next letter raised, while those at the ends
    // stay: "_private_key_" answers to "_privateKey_".
    const auto object = parseJsonObject(
        R"({"home_team": "Central", "logo_url": null,
            "school": {"scoreboard_name": "CVHS", "primary_color": "#17365D"},
            "schools": [{"scoreboard_name": "A"}], "away": "East", "_private_key_": 1})",
        limit, JsonKeys::snakeCase);
    EXPECT_EQ(object.required<std::string>("homeTeam"), "Central");
    EXPECT_EQ(object.required<std::string>("away"), "East");
    EXPECT_EQ(object.required<int>("_privateKey_"), 1);
    EXPECT_EQ(object.optional<std::string>("logoUrl"), std::nullopt);
    const auto school = object.required<Branding>("school");
    EXPECT_EQ(school.name, "CVHS");
    EXPECT_EQ(school.primaryColor, "#17365D");
    EXPECT_EQ(object.required<std::vector<Branding>>("schools").at(0).name, "A");
    // The list of allowed keys uses the converted names as well.
    EXPECT_NO_THROW(object.refuseUnknownKeys(
        {"homeTeam", "logoUrl", "school", "schools", "away", "_privateKey_"}));
    // The wire key itself is not a name in this style.
    EXPECT_FALSE(object.contains("home_team"));
    try {
        // The value is a string, so reading it as an int fails. The error path must then show the
        // key as it stands in the document, primary_color, and not the name the code asked for.
        object.required<JsonObjectReader>("school").required<int>("primaryColor");
        FAIL();
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "$.school.primary_color");
    }
}

TEST(JsonReader, SnakeCaseRefusesTwoKeysThatReadAsOneName) {
    // "home_team" converts to "homeTeam", which the second key already spells, so a lookup could
    // not tell which value is meant.
    EXPECT_THROW(
        parseJsonObject(R"({"home_team": "a", "homeTeam": "b"})", limit, JsonKeys::snakeCase),
        JsonError);
}

}  // namespace
}  // namespace quelvo
