/*
 * Turns a JSON value into text by walking it recursively and appending to a single output string.
 * Both public overloads go through one template, which starts a fresh writer at the root path "$"
 * and depth 0. The path grows with each step down, as in "$.teams[0].name", and serves only to
 * tell a JsonError where the refused value sits. The depth drives only the indentation. Since the
 * text is handed over after the whole walk, a value refused midway yields no partial output.
 */
#include "base/JsonWriter.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "base/JsonError.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

// Objects are written in the order their container keeps: ascending byte order for
// nlohmann::json (a map compared as unsigned bytes), the order of insertion for ordered_json.
template <class Json>
class Writer {
  public:
    explicit Writer(JsonStyle style) : style_(style) {}

    // Dispatches on the stored kind, and arrays and objects call back into it for each child.
    // Signed and unsigned integers are fetched separately, since a value above the int64 maximum
    // fits only the unsigned type.
    void write(const Json& value, const std::string& path, int depth) {
        switch (value.type()) {
            case Json::value_t::null:
                out_ += "null";
                break;
            case Json::value_t::boolean:
                out_ += value.template get<bool>() ? "true" : "false";
                break;
            case Json::value_t::number_integer:
                out_ += std::to_string(value.template get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                out_ += std::to_string(value.template get<std::uint64_t>());
                break;
            case Json::value_t::number_float:
                writeDouble(value.template get<double>(), path);
                break;
            case Json::value_t::string:
                writeString(value.template get_ref<const std::string&>(), path);
                break;
            case Json::value_t::array:
                writeArray(value, path, depth);
                break;
            case Json::value_t::object:
                writeObject(value, path, depth);
                break;
            case Json::value_t::binary:
            case Json::value_t::discarded:
                throw JsonError(path, "is not a JSON value");
        }
    }

    // Moves the text out, so call it once, after write() has returned.
    std::string take() { return std::move(out_); }

  private:
    void writeDouble(double number, const std::string& path) {
        // JSON has no spelling for NaN or infinity, and to_chars would write "nan" or "inf".
        if (!std::isfinite(number)) throw JsonError(path, "is not a finite number");
        char buffer[32];
        // Without a precision, to_chars gives the shortest form that reads back exactly, whatever
        // the locale: 0.1 stays "0.1" and 1.0 becomes "1". It adds no terminating zero, so the
        // append ends at result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    void writeString(const std::string& text, const std::string& path) {
        // Checked before the loop, which copies bytes of multi-byte characters through one at a
        // time without looking at them.
        if (!text::isValidUtf8(text)) throw JsonError(path, "is not valid UTF-8");
        out_ += '"';
        for (char c : text) {
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                case '/':
                    out_ += style_.escapeSlashes ? "\\/" : "/";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        out_ += fmt::format("\\u{:04x}", static_cast<unsigned char>(c));
                    } else {
                        out_ += c;
                    }
            }
        }
        out_ += '"';
    }

    void writeArray(const Json& array, const std::string& path, int depth) {
        out_ += '[';
        std::size_t index = 0;
        for (const Json& element : array) {
            if (index > 0) out_ += ',';
            newline(depth + 1);
            write(element, path + "[" + std::to_string(index) + "]", depth + 1);
            ++index;
        }
        // Skipped for an empty array, which stays "[]" in the pretty style too; otherwise the
        // closing bracket lines up with the line that opened it.
        if (index > 0) newline(depth);
        out_ += ']';
    }

    void writeObject(const Json& object, const std::string& path, int depth) {
        out_ += '{';
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member != object.begin()) out_ += ',';
            newline(depth + 1);
            const std::string memberPath = path + "." + member.key();
            // Keys get the same UTF-8 check and escaping as string values.
            writeString(member.key(), memberPath);
            out_ += style_.pretty ? ": " : ":";
            write(*member, memberPath, depth + 1);
        }
        if (!object.empty()) newline(depth);
        out_ += '}';
    }

    void newline(int depth) {
        if (!style_.pretty) return;
        out_ += '\n';
        // Two spaces a level: in a pretty {"a":[1]} the 1 is at depth 2, so four spaces precede
        // it.
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    JsonStyle style_;
    std::string out_;
};

template <class Json>
std::string written(const Json& value, JsonStyle style) {
    Writer<Json> writer(style);
    writer.write(value, "$", 0);
    return writer.take();
}

}  // namespace

std::string writeJson(const nlohmann::json& value, JsonStyle style) {
    return written(value, style);
}

template <std::same_as<nlohmann::ordered_json> Ordered>
std::string writeJson(const Ordered& value, JsonStyle style) {
    return written(value, style);
}

// The template's body is visible only here, so this instantiation is what callers in other source
// files link against.
template std::string writeJson(const nlohmann::ordered_json& value, JsonStyle style);

}  // namespace quelvo
