#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <string>

namespace quelvo {

// Our own JSON text for files and messages that others read or sign, so the bytes never depend
// on a library's defaults: object keys in ascending byte order at every depth (or, for a record
// whose form fixes its key order, in the order of an ordered_json), integers in
// plain decimal, other numbers in the shortest form that reads back to the same double, strings
// as UTF-8 with only '"', '\' and characters below U+0020 escaped (and "/" when asked). A value
// that JSON cannot hold (a number that is not finite, a string that is not UTF-8, binary data)
// throws JsonError instead of writing something else.
struct JsonStyle {
    // Two-space indentation, one member or element per line, `"key": value`.
    bool pretty = false;
    // "/" written as "\/", as the camera pairing's canonical form requires.
    bool escapeSlashes = false;
};

// No line break at the end.
std::string writeJson(const nlohmann::json& value, JsonStyle style = {});
// Every object in the order its keys were inserted. A template, so that a braced list still
// makes a nlohmann::json.
template <std::same_as<nlohmann::ordered_json> Ordered>
std::string writeJson(const Ordered& value, JsonStyle style = {});

}  // namespace quelvo
