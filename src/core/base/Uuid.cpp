/*
 * Converts UUIDs between text and bytes through libuuid, after a strict check of the text's shape,
 * and hashes them by their leading bytes.
 */
#include "base/Uuid.hpp"

#include <uuid/uuid.h>

#include <cctype>
#include <cstring>

namespace quelvo {

namespace {

bool hasCanonicalShape(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        // isxdigit is undefined for negative values other than EOF, so the character is made
        // unsigned first.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (dashPlace ? c != '-' : !std::isxdigit(c)) return false;
    }
    return true;
}

}  // namespace

Uuid Uuid::random() {
    Bytes bytes;
    uuid_generate_random(bytes.data());
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (!hasCanonicalShape(text)) return std::nullopt;
    // uuid_parse reads a NUL-terminated string, which a string_view does not promise, hence 36
    // characters plus the terminator.
    char terminated[37];
    std::memcpy(terminated, text.data(), 36);
    terminated[36] = '\0';
    Bytes bytes;
    if (uuid_parse(terminated, bytes.data()) != 0) return std::nullopt;
    return Uuid(bytes);
}

std::string Uuid::upperText() const {
    char text[37];
    uuid_unparse_upper(bytes_.data(), text);
    return text;
}

std::string Uuid::lowerText() const {
    char text[37];
    uuid_unparse_lower(bytes_.data(), text);
    return text;
}

}  // namespace quelvo

std::size_t std::hash<quelvo::Uuid>::operator()(const quelvo::Uuid& uuid) const noexcept {
    std::size_t value = 0;
    // Only the first bytes count, 8 where size_t has 64 bits. UUIDs that agree in them share a
    // hash, so equality must tell them apart.
    std::memcpy(&value, uuid.bytes().data(), sizeof value);
    return value;
}
