// The broadcast health journal's lines from what a broadcast's samples carry, the texts of
// peers (a server's reason for a reconnection, a sample read back from a report) included:
// every line is one line of strict JSON, and the sample it holds reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "healthhistory/BroadcastHealthEntry.hpp"
#include "healthhistory/BroadcastHealthSample.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::pair<std::string_view, std::string_view> parts =
        fuzz::splitAtNul(fuzz::textOf(data, size));
    const std::string_view record = parts.first;
    const std::string_view text = parts.second;
    BroadcastHealthSample sample;
    // A sample as a stored report holds it, read by its own reader.
    if (!fuzz::readsOrRefuses(
            [&] { sample.health = decodeJson<DiagnosticSample>(record, 1 << 20); })) {
        sample.health = DiagnosticSample{};
    }
    const std::string written = writeJson(toJson(sample.health));
    const DiagnosticSample again = decodeJson<DiagnosticSample>(written, 1 << 20);
    QUELVO_FUZZ_HOLDS(writeJson(toJson(again)) == written);

    sample.lastReconnectReason = std::string(text);
    sample.camerasConfigured.assign(text.size() % 5, true);
    sample.elapsedSeconds = double(size) / 7;
    for (const BroadcastHealthEntry& entry :
         {BroadcastHealthEntry::sampled(sample, std::int64_t(size), 0),
          BroadcastHealthEntry::closing("finished", sample.health.time, std::int64_t(size))}) {
        const std::string line = entry.line();
        QUELVO_FUZZ_HOLDS(!line.empty() && line.find('\n') == line.size() - 1);
        const JsonObjectReader object =
            parseJsonObject(std::string_view(line).substr(0, line.size() - 1), 1 << 20);
        QUELVO_FUZZ_HOLDS(object.required<std::int64_t>("schema") == 1);
    }
    return 0;
}
