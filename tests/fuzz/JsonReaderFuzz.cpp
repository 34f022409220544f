// The strict JSON reader over any text: a document or a JsonError, never anything else, and
// what it reads writes out as our own JSON text that reads back to the same value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"
#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "base/Uuid.hpp"
#include "fuzz/FuzzSupport.hpp"

namespace quelvo {
namespace {

// The largest documents the program reads (a recording's manifest) are about ten megabytes;
// the fuzzer's inputs stay below this.
constexpr std::size_t limit = 16 << 20;

// Every typed reading of every value: each gives its value or a JsonError.
void readEveryWay(const JsonNode& node) {
    fuzz::readsOrRefuses([&] { node.integer<std::int64_t>(); });
    fuzz::readsOrRefuses([&] { node.integer<std::uint8_t>(0, 100); });
    fuzz::readsOrRefuses([&] { node.as<double>(); });
    fuzz::readsOrRefuses([&] { node.as<bool>(); });
    fuzz::readsOrRefuses([&] { node.as<std::string>(); });
    fuzz::readsOrRefuses([&] { node.as<Uuid>(); });
    fuzz::readsOrRefuses([&] { node.as<SystemTime>(); });
    fuzz::readsOrRefuses([&] { node.base64(); });
    if (node.value().is_object()) {
        // With snake_case keys, two wire keys of one name refuse the object when it is read.
        std::optional<JsonObjectReader> object;
        if (!fuzz::readsOrRefuses([&] { object.emplace(node.object()); })) return;
        for (const auto& entry : object->entries()) readEveryWay(entry.second);
        fuzz::readsOrRefuses([&] { object->refuseUnknownKeys({"id", "name"}); });
        fuzz::readsOrRefuses([&] { object->required<std::string>("id"); });
        fuzz::readsOrRefuses([&] { object->optional<std::vector<std::int64_t>>("homeTeam"); });
    } else if (node.value().is_array()) {
        const JsonArrayReader array = node.array();
        for (std::size_t i = 0; i < array.size(); ++i) readEveryWay(array.at(i));
    }
}

void writesBackEqual(const nlohmann::json& value) {
    for (const JsonStyle style : {JsonStyle{}, JsonStyle{true, false}, JsonStyle{false, true}}) {
        const std::string written = writeJson(value, style);
        QUELVO_FUZZ_HOLDS(parseJson(written, limit).value() == value);
    }
}

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::string_view text = fuzz::textOf(data, size);
    for (const JsonKeys keys : {JsonKeys::asWritten, JsonKeys::snakeCase}) {
        std::optional<JsonNode> root;
        fuzz::readsOrRefuses([&] { root.emplace(parseJson(text, limit, keys)); });
        if (!root) continue;
        readEveryWay(*root);
        if (keys == JsonKeys::asWritten) writesBackEqual(root->value());
    }
    // A limit below the document's size refuses it whole.
    if (size > 0) {
        QUELVO_FUZZ_HOLDS(!fuzz::readsOrRefuses([&] { parseJson(text, size - 1); }));
    }
    return 0;
}
