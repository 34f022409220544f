#include "base/JsonWriter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/JsonError.hpp"
#include "base/Text.hpp"

namespace quelvo {

namespace {

using Json = nlohmann::json;

class Writer {
  public:
    explicit Writer(JsonStyle style) : style_(style) {}

    void write(const Json& value, const std::string& path, int depth) {
        switch (value.type()) {
            case Json::value_t::null:
                out_ += "null";
                break;
            case Json::value_t::boolean:
                out_ += value.get<bool>() ? "true" : "false";
                break;
            case Json::value_t::number_integer:
                out_ += std::to_string(value.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                out_ += std::to_string(value.get<std::uint64_t>());
                break;
            case Json::value_t::number_float:
                writeDouble(value.get<double>(), path);
                break;
            case Json::value_t::string:
                writeString(value.get_ref<const std::string&>(), path);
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

    std::string take() { return std::move(out_); }

  private:
    void writeDouble(double number, const std::string& path) {
        if (!std::isfinite(number)) throw JsonError(path, "is not a finite number");
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        out_.append(buffer, result.ptr);
    }

    void writeString(const std::string& text, const std::string& path) {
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
        if (index > 0) newline(depth);
        out_ += ']';
    }

    void writeObject(const Json& object, const std::string& path, int depth) {
        // Sorted here rather than trusting the container, so an ordered object writes alike.
        std::vector<std::pair<const std::string*, const Json*>> members;
        for (auto it = object.begin(); it != object.end(); ++it)
            members.emplace_back(&it.key(), &*it);
        std::sort(members.begin(), members.end(),
                  [](const auto& a, const auto& b) { return *a.first < *b.first; });
        out_ += '{';
        bool first = true;
        for (const auto& [key, value] : members) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            const std::string memberPath = path + "." + *key;
            writeString(*key, memberPath);
            out_ += style_.pretty ? ": " : ":";
            write(*value, memberPath, depth + 1);
        }
        if (!members.empty()) newline(depth);
        out_ += '}';
    }

    void newline(int depth) {
        if (!style_.pretty) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    JsonStyle style_;
    std::string out_;
};

}  // namespace

std::string writeJson(const nlohmann::json& value, JsonStyle style) {
    Writer writer(style);
    writer.write(value, "$", 0);
    return writer.take();
}

}  // namespace quelvo
