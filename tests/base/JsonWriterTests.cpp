#include "base/JsonWriter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/JsonError.hpp"
#include "base/JsonReader.hpp"

namespace quelvo {
namespace {

using Json = nlohmann::json;

Json manifestLike() {
    Json segment = {{"startSeconds", 0},
                    {"file", "program-0001.mov"},
                    {"completed", true},
                    {"durationSeconds", 60.5}};
    return {{"width", 1280},
            {"schemaVersion", 1},
            {"createdAt", "2026-12-31T01:23:45Z"},
            {"segments", Json::array({segment})},
            {"game", {{"title", "Central / East"}, {"id", "6F9619FF"}}},
            {"empty", Json::object()},
            {"none", Json::array()}};
}

TEST(JsonWriter, WritesSortedKeysCompactly) {
    EXPECT_EQ(writeJson(manifestLike()),
              R"({"createdAt":"2026-12-31T01:23:45Z","empty":{},)"
              R"("game":{"id":"6F9619FF","title":"Central / East"},"none":[],"schemaVersion":1,)"
              R"("segments":[{"completed":true,"durationSeconds":60.5,)"
              R"("file":"program-0001.mov","startSeconds":0}],"width":1280})");
}

TEST(JsonWriter, WritesSortedKeysPrettyPrinted) {
    EXPECT_EQ(writeJson(manifestLike(), {.pretty = true}),
              "{\n"
              "  \"createdAt\": \"2026-12-31T01:23:45Z\",\n"
              "  \"empty\": {},\n"
              "  \"game\": {\n"
              "    \"id\": \"6F9619FF\",\n"
              "    \"title\": \"Central / East\"\n"
              "  },\n"
              "  \"none\": [],\n"
              "  \"schemaVersion\": 1,\n"
              "  \"segments\": [\n"
              "    {\n"
              "      \"completed\": true,\n"
              "      \"durationSeconds\": 60.5,\n"
              "      \"file\": \"program-0001.mov\",\n"
              "      \"startSeconds\": 0\n"
              "    }\n"
              "  ],\n"
              "  \"width\": 1280\n"
              "}");
}

TEST(JsonWriter, OrdersKeysByBytesEvenFromAnOrderedObject) {
    nlohmann::ordered_json ordered = {{"b", 1}, {"B", 2}, {"a", 3}, {"\xC3\xA9", 4}};
    EXPECT_EQ(writeJson(Json::parse(ordered.dump())), "{\"B\":2,\"a\":3,\"b\":1,\"\xC3\xA9\":4}");
}

TEST(JsonWriter, KeepsTheOrderOfAnOrderedObjectAtEveryDepth) {
    const nlohmann::ordered_json ordered = {{"z", {{"b", 1}, {"a", nullptr}}}, {"a", {true, 2.5}}};
    EXPECT_EQ(writeJson(ordered), R"({"z":{"b":1,"a":null},"a":[true,2.5]})");
    EXPECT_EQ(writeJson(ordered, {.pretty = true}),
              "{\n  \"z\": {\n    \"b\": 1,\n    \"a\": null\n  },\n  \"a\": [\n    true,\n    "
              "2.5\n  ]\n}");
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequiresAndSlashesOnRequest) {
    const Json value = {{"text", "a\"b\\c/d\n\t\x01 é 😀 \u2028"}};
    EXPECT_EQ(writeJson(value), "{\"text\":\"a\\\"b\\\\c/d\\n\\t\\u0001 é 😀 \u2028\"}");
    EXPECT_EQ(writeJson({{"key", "ab/cd+=="}}, {.escapeSlashes = true}), R"({"key":"ab\/cd+=="})");
}

TEST(JsonWriter, WritesNumbersExactly) {
    const Json value =
        Json::array({0, -7, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::uint64_t>::max(), 0.1, 60.0, -0.0, 1e300, 1.0 / 3.0});
    const std::string text = writeJson(value);
    EXPECT_EQ(text,
              "[0,-7,-9223372036854775808,18446744073709551615,0.1,60,-0,1e+300,"
              "0.3333333333333333]");
    // Every double reads back to the same value.
    const auto array = parseJsonArray(text, 1024);
    EXPECT_EQ(array.at(8).as<double>(), 1.0 / 3.0);
    EXPECT_EQ(array.at(7).as<double>(), 1e300);
}

TEST(JsonWriter, RefusesValuesJsonCannotHold) {
    struct Case {
        Json value;
        const char* path;
    };
    const Case cases[] = {
        {{{"gain", std::nan("")}}, "$.gain"},
        {{{"a", Json::array({1, std::numeric_limits<double>::infinity()})}}, "$.a[1]"},
        {{{"name", std::string("\xC3\x28")}}, "$.name"},
        {{{std::string("\xFF"), 1}}, "$.\xFF"},
        {{{"logo", Json::binary({1, 2})}}, "$.logo"},
    };
    for (const Case& c : cases) {
        try {
            writeJson(c.value);
            ADD_FAILURE() << "wrote " << c.path;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

}  // namespace
}  // namespace quelvo
