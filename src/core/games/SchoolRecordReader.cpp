/*
 * Reads one school's row and turns the reply body into branding or colours. A public method names
 * its columns, fetch sends the request, and the row structs with their JsonDecode specializations
 * pick the fields out of the body. Colours and scorekeeper branding go through interpreting, which
 * handles errors in one place, while the broadcast branding chains a second read inside the
 * callback of the first. Columns are requested in snake case ("logo_url") but decoded under
 * camel-case keys ("logoUrl"), so a new column needs both spellings.
 */
#include "games/SchoolRecordReader.hpp"

#include <utility>
#include <vector>

#include "base/JsonReader.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

struct LogoRow {
    std::optional<std::string> logoUrl;
};

struct NameRow {
    std::optional<std::string> scoreboardName;
};

struct ColorTexts {
    std::optional<std::string> primary;
    std::optional<std::string> secondary;
    std::optional<std::string> accent;
};

struct ColorsRow {
    std::optional<ColorTexts> colors;
};

struct ScorekeeperColors {
    std::optional<std::string> primary;
};

struct ScorekeeperRow {
    std::optional<ScorekeeperColors> colors;
    std::optional<std::string> logoUrl;
};

// Runs `interpret` on the body and completes with what it returns or throws.
template <class T, class Interpret>
Completion<std::string> interpreting(Completion<T> completion, Interpret interpret) {
    // A failed read is passed on without calling interpret. Otherwise interpret runs inside
    // Outcome::of, so that a decoding exception reaches the completion as an error instead of
    // leaving the callback.
    return [completion = std::move(completion), interpret](Outcome<std::string> body) {
        if (!body.ok()) return completion(Outcome<T>(body.error()));
        completion(Outcome<T>::of([&] { return interpret(body.value()); }));
    };
}

}  // namespace

// The specializations stand outside the unnamed namespace because C++ wants them in a namespace
// that encloses the primary template. They must also precede the methods below, whose decodeRows
// calls use them.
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
struct JsonDecode<ColorTexts> {
    static ColorTexts decode(const JsonNode& node) {
        const JsonObjectReader object = node.object();
        return {object.optional<std::string>("primary"), object.optional<std::string>("secondary"),
                object.optional<std::string>("accent")};
    }
};

template <>
struct JsonDecode<ColorsRow> {
    static ColorsRow decode(const JsonNode& node) {
        return {node.object().optional<ColorTexts>("colors")};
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

SchoolRecordReader::SchoolRecordReader(GameService service) : service_(std::move(service)) {}

// The filter has the form "eq." followed by the id in upper case. The columns are copied into a
// string of the request, so the caller's view need not outlive this call.
void SchoolRecordReader::fetch(std::string_view columns, const Uuid& schoolID, Executor& executor,
                               Completion<std::string> completion) const {
    service_.readTable({GameService::Backend::sports,
                        "schools",
                        std::string(columns),
                        {{"id", "eq." + schoolID.upperText()}}},
                       executor, std::move(completion));
}

void SchoolRecordReader::schoolBroadcastBranding(
    const Uuid& schoolID, Executor& executor,
    Completion<std::optional<SchoolBroadcastBranding>> completion) const {
    using Result = Outcome<std::optional<SchoolBroadcastBranding>>;
    // The callback holds copies of the reader and the id, so neither has to outlive this call. The
    // executor is held by reference and must still exist when the first reply arrives, because the
    // second read is started on it.
    fetch("logo_url", schoolID, executor,
          [reader = *this, schoolID, &executor,
           completion = std::move(completion)](Outcome<std::string> body) {
              // The body is opened inside the callable so that a failed read and a body that does
              // not decode both end up in logos.
              auto logos = Outcome<std::vector<LogoRow>>::of(
                  [&] { return GameService::decodeRows<LogoRow>(body.value()); });
              if (!logos.ok()) return completion(Result(logos.error()));
              // No single row means no branding at all, and the second read is not sent. A single
              // row without a logo still goes on, and gives a branding whose logoUrl is absent.
              if (logos.value().size() != 1) return completion(Result(std::nullopt));
              reader.fetch(
                  "scoreboard_name", schoolID, executor,
                  [logoUrl = logos.value().front().logoUrl, completion](Outcome<std::string> body) {
                      // Best effort: the branding stands without a name.
                      std::optional<std::string> name;
                      try {
                          const auto names = GameService::decodeRows<NameRow>(body.value());
                          // With no row or several, the name stays absent, just as after an
                          // exception.
                          if (names.size() == 1) name = names.front().scoreboardName;
                      } catch (...) {
                      }
                      // Completing outside the try block keeps an exception thrown by the
                      // completion from being swallowed by the catch above.
                      completion(Result(SchoolBroadcastBranding{name, logoUrl}));
                  });
          });
}

void SchoolRecordReader::schoolColors(const Uuid& schoolID, Executor& executor,
                                      Completion<SchoolColors> completion) const {
    fetch("colors", schoolID, executor,
          interpreting(std::move(completion), [](const std::string& body) {
              const auto found = GameService::decodeRows<ColorsRow>(body);
              // The size is tested first, since front() on an empty vector is undefined.
              if (found.size() != 1 || !found.front().colors) return SchoolColors();
              // The reference points into found, so the texts are copied into the result before
              // the lambda returns. A row with no secondary and the accent "#FFD700" gives
              // "#FFD700" as secondary.
              const ColorTexts& colors = *found.front().colors;
              // The accent stands in only for a missing secondary, not for an invalid one.
              return SchoolColors{colors.primary,
                                  colors.secondary ? colors.secondary : colors.accent};
          }));
}

void SchoolRecordReader::scorekeeperBranding(const Uuid& schoolID, Executor& executor,
                                             Completion<ScorekeeperBranding> completion) const {
    fetch("colors,logo_url", schoolID, executor,
          interpreting(std::move(completion), [](const std::string& body) {
              const auto found = GameService::decodeRows<ScorekeeperRow>(body);
              if (found.size() != 1) return ScorekeeperBranding();
              const ScorekeeperRow& row = found.front();
              // Here the primary passes through text::colorHex, whereas schoolColors hands on the
              // stored text. The logo address is not checked here either.
              return ScorekeeperBranding{
                  row.colors ? text::colorHex(row.colors->primary) : std::nullopt, row.logoUrl};
          }));
}

}  // namespace quelvo
