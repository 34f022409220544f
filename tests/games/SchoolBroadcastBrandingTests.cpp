/*
 * Tests how a display name and a list of logo addresses are chosen from optional and untidy input,
 * and how the branding is read from JSON. The first two tests run tables of cases, the last parses
 * small objects of its own.
 */
#include "games/SchoolBroadcastBranding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quelvo {
namespace {

TEST(SchoolBroadcastBranding, ShowsTheTrimmedNameOrTheFallback) {
    struct Case {
        std::optional<std::string> name;
        std::string fallback;
        std::string shown;
    };
    // Trimming decides whether a name counts as present, but the fallback is shown untouched: a
    // name of three blanks with " Lincoln " gives " Lincoln ", blanks included.
    const Case cases[] = {
        {"  Lincoln High \n", "LINCOLN", "Lincoln High"},
        {"   ", " Lincoln ", " Lincoln "},
        {"", "Lincoln", "Lincoln"},
        {std::nullopt, "Lincoln", "Lincoln"},
    };
    for (const auto& c : cases) {
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the comma inside the braces.
        EXPECT_EQ((SchoolBroadcastBranding{c.name, std::nullopt}.displayName(c.fallback)), c.shown);
    }
}

TEST(SchoolBroadcastBranding, ListsOnlyHttpsLogoAddresses) {
    using Candidates = std::vector<std::string>;
    const std::string school = "https://cdn.example.test/school.png";
    struct Case {
        const char* name;
        std::optional<std::string> team;
        std::optional<std::string> school;
        Candidates candidates;
    };
    const Case cases[] = {
        {"BothInOrder",
         "https://cdn.example.test/team.png",
         school,
         {"https://cdn.example.test/team.png", school}},
        {"PlainHttpTeam", "http://cdn.example.test/team.png", school, {school}},
        {"CapitalSchemeTeam", "HTTPS://cdn.example.test/team.png", school, {school}},
        {"TeamWithUser", "https://me@cdn.example.test/team.png", school, {school}},
        {"TeamWithPassword", "https://me:pw@cdn.example.test/team.png", school, {school}},
        {"TeamWithoutHost", "https:///team.png", school, {school}},
        {"TeamNotAUrl", "https://cdn example test/team.png", school, {school}},
        {"SameTwice", school, school, {school}},
        {"SameOnceTrimmed", "  " + school + "\n", school, {school}},
        {"Neither", std::nullopt, std::nullopt, {}},
        {"OnlyTeam",
         "https://cdn.example.test/team.png",
         std::nullopt,
         {"https://cdn.example.test/team.png"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchoolBroadcastBranding::logoCandidates(c.team, c.school), c.candidates)
            << c.name;
    }
}

TEST(SchoolBroadcastBranding, ReadsItsJsonForm) {
    const auto object =
        parseJsonObject(R"({"b": {"scoreboardName": "LHS", "logoUrl": null, "x": 1}})", 1024);
    // The null logo becomes nullopt and the unknown member "x" is ignored, whereas a number in
    // place of the name below is an error.
    EXPECT_EQ(object.required<SchoolBroadcastBranding>("b"),
              (SchoolBroadcastBranding{"LHS", std::nullopt}));
    EXPECT_THROW(parseJsonObject(R"({"b": {"scoreboardName": 5}})", 1024)
                     .required<SchoolBroadcastBranding>("b"),
                 JsonError);
}

}  // namespace
}  // namespace quelvo
