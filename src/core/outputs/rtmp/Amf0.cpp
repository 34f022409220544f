/*
 * Converts between Amf0Value trees and AMF0 bytes. Encoding appends each value to one buffer, with
 * encodeValue() and encodeProperties() calling each other for nested objects. Decoding mirrors
 * this with a Reader, whose value() and properties() recurse over a shared offset that moves
 * forward only. Malformed input raises Amf0Error, and decodeAmf0() then returns none of the values
 * read before it.
 */
#include "outputs/rtmp/Amf0.hpp"

#include <bit>
#include <cstring>

#include "base/ByteOrder.hpp"

namespace quelvo {
namespace {

// The byte in front of each value that tells its type. Property names carry no such byte.
enum Marker : std::uint8_t {
    number = 0x00,
    boolean = 0x01,
    string = 0x02,
    object = 0x03,
    null = 0x05,
    undefined = 0x06,
    ecmaArray = 0x08,
    objectEnd = 0x09,
    longString = 0x0C,
};

// Top-level values are at depth 0 and each object or array adds one, so depth 16 is still read and
// 17 is refused. This bounds the recursion, which the input would otherwise control.
constexpr int maximumDepth = 16;

// A two-byte length and then the text: "app" becomes 00 03 61 70 70.
void putName(std::vector<std::uint8_t>& out, const std::string& text) {
    if (text.size() > 0xFFFF) throw Amf0Error("AMF0 property name too long");
    appendBigEndian(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

void encodeValue(std::vector<std::uint8_t>& out, const Amf0Value& value);

void encodeProperties(std::vector<std::uint8_t>& out, const Amf0Object& object) {
    for (const auto& [name, property] : object) {
        putName(out, name);
        encodeValue(out, property);
    }
    // An empty name followed by the end marker closes the list: 00 00 09.
    appendBigEndian(out, 0, 2);
    out.push_back(Marker::objectEnd);
}

void encodeValue(std::vector<std::uint8_t>& out, const Amf0Value& value) {
    if (const double* n = std::get_if<double>(&value.value)) {
        out.push_back(Marker::number);
        // The IEEE 754 bits go out highest byte first, so 1.0 becomes 3F F0 and six zero bytes.
        const auto bits = std::bit_cast<std::uint64_t>(*n);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(std::uint8_t(bits >> shift));
    } else if (const bool* b = std::get_if<bool>(&value.value)) {
        out.push_back(Marker::boolean);
        out.push_back(*b ? 1 : 0);
    } else if (const std::string* s = std::get_if<std::string>(&value.value)) {
        // 65,535 bytes is the most a two-byte length can state; from 65,536 on, the long form with
        // four length bytes is used.
        if (s->size() <= 0xFFFF) {
            out.push_back(Marker::string);
            appendBigEndian(out, s->size(), 2);
        } else {
            out.push_back(Marker::longString);
            appendBigEndian(out, s->size(), 4);
        }
        out.insert(out.end(), s->begin(), s->end());
    } else if (const Amf0Object* o = std::get_if<Amf0Object>(&value.value)) {
        out.push_back(Marker::object);
        encodeProperties(out, *o);
    } else if (const Amf0EcmaArray* a = std::get_if<Amf0EcmaArray>(&value.value)) {
        out.push_back(Marker::ecmaArray);
        // The count comes in addition to the end marker that encodeProperties() writes, not
        // instead of it.
        appendBigEndian(out, a->properties.size(), 4);
        encodeProperties(out, a->properties);
    } else if (std::holds_alternative<Amf0Undefined>(value.value)) {
        out.push_back(Marker::undefined);
    } else {
        out.push_back(Marker::null);
    }
}

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool atEnd() const { return offset_ == bytes_.size(); }

    std::span<const std::uint8_t> take(std::size_t count) {
        // offset_ never exceeds the size, so the subtraction cannot wrap, whereas offset_ + count
        // could for a huge count.
        if (bytes_.size() - offset_ < count) throw Amf0Error("AMF0 value cut short");
        auto part = bytes_.subspan(offset_, count);
        offset_ += count;
        return part;
    }
    std::uint32_t unsignedOf(std::size_t width) { return readBigEndian(take(width), 0, width); }
    std::string text(std::size_t length) {
        auto part = take(length);
        return {part.begin(), part.end()};
    }

    Amf0Value value(int depth) {
        if (depth > maximumDepth) throw Amf0Error("AMF0 values nest too deeply");
        switch (unsignedOf(1)) {
            case Marker::number: {
                return std::bit_cast<double>(readBigEndian<std::uint64_t>(take(8), 0, 8));
            }
            case Marker::boolean:
                return unsignedOf(1) != 0;
            case Marker::string:
                return text(unsignedOf(2));
            case Marker::longString:
                return text(unsignedOf(4));
            case Marker::object:
                return properties(depth);
            case Marker::ecmaArray:
                // The count is read past and not used; the end marker decides where the array
                // stops.
                unsignedOf(4);
                return properties(depth);
            case Marker::null:
                return Amf0Value();
            case Marker::undefined:
                return Amf0Undefined{};
            default:
                throw Amf0Error("AMF0 type not supported");
        }
    }

  private:
    Amf0Object properties(int depth) {
        Amf0Object object;
        while (true) {
            std::string name = text(unsignedOf(2));
            // An empty name ends the object only if the end marker follows; otherwise it is kept
            // as a property's name. The size is checked first because the input may stop right
            // after the name.
            if (name.empty() && bytes_.size() > offset_ && bytes_[offset_] == Marker::objectEnd) {
                ++offset_;
                return object;
            }
            Amf0Value property = value(depth + 1);
            object.emplace_back(std::move(name), std::move(property));
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

const Amf0Value* Amf0Value::property(const std::string& name) const {
    const Amf0Object* properties = object();
    if (!properties) return nullptr;
    // Decoding keeps repeated names, and the first one wins here.
    for (const auto& [key, value] : *properties) {
        if (key == name) return &value;
    }
    return nullptr;
}

std::vector<std::uint8_t> encodeAmf0(const std::vector<Amf0Value>& values) {
    std::vector<std::uint8_t> out;
    for (const Amf0Value& value : values) encodeValue(out, value);
    return out;
}

std::vector<Amf0Value> decodeAmf0(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    std::vector<Amf0Value> values;
    while (!reader.atEnd()) values.push_back(reader.value(0));
    return values;
}

}  // namespace quelvo
