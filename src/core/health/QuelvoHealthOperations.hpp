#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/EnumTable.hpp"
#include "base/JsonReader.hpp"

namespace quelvo {

// The broadcast's operating state at one moment, as health reports, journals and diagnostic
// samples carry it.
struct QuelvoHealthOperations {
    enum class ScoreReadState { idle, reading, delayed, unavailable };
    enum class ClockSource { off, usb, simulator };
    enum class ClockState { off, fresh, stale, waiting };

    // Ages are capped here, in milliseconds.
    static constexpr std::int64_t longestAgeMS = 1'000'000'000'000;

    bool programRunning = false;
    bool recording = false;
    bool finalizing = false;
    std::optional<std::int64_t> scoreReadAgeMS;
    std::optional<std::int64_t> scoreLastSuccessAgeMS;
    ScoreReadState scoreReadState = ScoreReadState::unavailable;
    std::optional<std::int64_t> scoreQueuePending;
    std::optional<std::int64_t> scoreQueueFailed;
    std::optional<std::int64_t> scoreQueueObservedAgeMS;
    ClockSource clockSource = ClockSource::off;
    std::optional<std::int64_t> clockAgeMS;
    ClockState clockState = ClockState::off;
    std::int64_t targetVideoBitrate = 0;
    bool lowPowerMode = false;
    std::int64_t incidentSequence = 0;

    // Whole milliseconds from `since` to `now` (uptime seconds), truncated and capped; none
    // without a start, for a reading that is not finite, or when `now` lies before `since`.
    static std::optional<std::int64_t> ageMS(std::optional<double> since, double now);

    bool operator==(const QuelvoHealthOperations&) const = default;
};

template <>
struct EnumRows<QuelvoHealthOperations::ScoreReadState> {
    using E = QuelvoHealthOperations::ScoreReadState;
    struct Row {
        E value;
        std::string_view raw;
    };
    static constexpr EnumTable table{std::array<Row, 4>{{{E::idle, "idle"},
                                                         {E::reading, "reading"},
                                                         {E::delayed, "delayed"},
                                                         {E::unavailable, "unavailable"}}}};
    static constexpr std::string_view refusal = "is not a score read state";
};

template <>
struct EnumRows<QuelvoHealthOperations::ClockSource> {
    using E = QuelvoHealthOperations::ClockSource;
    struct Row {
        E value;
        std::string_view raw;
    };
    static constexpr EnumTable table{
        std::array<Row, 3>{{{E::off, "off"}, {E::usb, "usb"}, {E::simulator, "simulator"}}}};
    static constexpr std::string_view refusal = "is not a clock source";
};

template <>
struct EnumRows<QuelvoHealthOperations::ClockState> {
    using E = QuelvoHealthOperations::ClockState;
    struct Row {
        E value;
        std::string_view raw;
    };
    static constexpr EnumTable table{std::array<Row, 4>{
        {{E::off, "off"}, {E::fresh, "fresh"}, {E::stale, "stale"}, {E::waiting, "waiting"}}}};
    static constexpr std::string_view refusal = "is not a clock state";
};

// Keys in declaration order; absent ages and counts left out.
nlohmann::ordered_json toJson(const QuelvoHealthOperations& operations);

template <>
struct JsonDecode<QuelvoHealthOperations> {
    static QuelvoHealthOperations decode(const JsonNode& node);
};

}  // namespace quelvo
