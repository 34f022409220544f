#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quelvo {

struct Amf0Value;
// Properties in the order written; an ECMA array decodes to this too.
using Amf0Object = std::vector<std::pair<std::string, Amf0Value>>;

struct Amf0Null {
    friend bool operator==(Amf0Null, Amf0Null) = default;
};
struct Amf0Undefined {
    friend bool operator==(Amf0Undefined, Amf0Undefined) = default;
};
// Written as an ECMA array (stream metadata); read back as an object.
struct Amf0EcmaArray {
    std::vector<std::pair<std::string, Amf0Value>> properties;
    friend bool operator==(const Amf0EcmaArray&, const Amf0EcmaArray&);
};

// The AMF0 values RTMP commands carry.
struct Amf0Value {
    std::variant<double, bool, std::string, Amf0Object, Amf0Null, Amf0Undefined, Amf0EcmaArray>
        value;

    Amf0Value() : value(Amf0Null{}) {}
    Amf0Value(double number) : value(number) {}
    Amf0Value(bool flag) : value(flag) {}
    Amf0Value(std::string text) : value(std::move(text)) {}
    Amf0Value(const char* text) : value(std::string(text)) {}
    Amf0Value(Amf0Object object) : value(std::move(object)) {}
    Amf0Value(Amf0Undefined) : value(Amf0Undefined{}) {}
    Amf0Value(Amf0EcmaArray array) : value(std::move(array)) {}

    const double* number() const { return std::get_if<double>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const Amf0Object* object() const { return std::get_if<Amf0Object>(&value); }
    // The property `name` of an object; null when absent or not an object.
    const Amf0Value* property(const std::string& name) const;

    friend bool operator==(const Amf0Value&, const Amf0Value&) = default;
};

inline bool operator==(const Amf0EcmaArray& a, const Amf0EcmaArray& b) {
    return a.properties == b.properties;
}

// Bytes that are not well-formed AMF0 (or nest too deeply, or use a type we do not read).
class Amf0Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> encodeAmf0(const std::vector<Amf0Value>& values);
// Every value in `bytes`, which must end exactly after the last one.
std::vector<Amf0Value> decodeAmf0(std::span<const std::uint8_t> bytes);

}  // namespace quelvo
