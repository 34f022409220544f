/*
 * Implements the text rules on ICU by walking UTF-8 in two ways: by code point, or by grapheme
 * cluster through a break iterator kept per thread. Both walkers hand byte offsets to a callback,
 * which returns false to stop, so results can be cut straight from the caller's bytes. Unicode
 * case mapping, folding and normalisation instead go through a UTF-16 UnicodeString, which turns
 * ill-formed bytes into U+FFFD. ICU failures reported through a status become std::runtime_error.
 */
#include "base/Text.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace quelvo::text {

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upperHexDigit(char c) {
    return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
}

void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + " failed: " + u_errorName(status));
    }
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Visits each code point with the byte range it occupies; ill-formed bytes come as U+FFFD.
template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c;
        // Advances `at` past the sequence it read, by at least one byte, so the loop ends on
        // malformed input too.
        U8_NEXT_OR_FFFD(bytes, at, length, c);
        if (!visit(c, static_cast<std::size_t>(start), static_cast<std::size_t>(at))) return;
    }
}

bool isWhiteSpace(UChar32 c) {
    return u_isUWhiteSpace(c) != 0;
}

// Line breaks and tabs are Cc and ZWJ is Cf. U+2028 and U+2029 have separator categories of their
// own, so they are not matched here although isWhiteSpace matches them.
bool isControlOrFormat(UChar32 c) {
    const auto type = u_charType(c);
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

// A grapheme break iterator per thread: making one loads break rules, which is slow.
icu::BreakIterator& characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        check(status, "creating the character break iterator");
        return made;
    }();
    return *iterator;
}

// Calls `visit` with the byte offset of each character boundary after the start.
template <class Visit>
void forEachCharacterEnd(std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    check(status, "opening text");
    std::unique_ptr<UText, decltype(&utext_close)> owned(utext, &utext_close);
    // One iterator serves the whole thread, so a visitor must not start another character walk:
    // that would re-point this one in mid-loop. Walking code points inside a visitor does not
    // touch it.
    icu::BreakIterator& iterator = characterIterator();
    iterator.setText(utext, status);
    check(status, "reading text");
    // A UText over UTF-8 uses byte indexes, so the boundaries can index `text` directly. Empty
    // text yields DONE at once.
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; end = iterator.next()) {
        if (!visit(static_cast<std::size_t>(end))) break;
    }
    // Detach so the iterator holds no pointer into the closed text.
    iterator.setText(icu::UnicodeString());
}

const icu::Normalizer2& nfc() {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted.
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    check(status, "loading canonical composition");
    return *normalizer;
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacterEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        units += U16_LENGTH(c);
        return true;
    });
    return units;
}

std::string prefixCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    std::size_t taken = 0;
    // The visitor sees a boundary before it can stop, so zero must be handled here. With count 2,
    // the first boundary gives 1 < 2 and continues, the second gives 2 < 2 and stops with `end`
    // there. A shorter text runs to its last boundary and is returned whole.
    if (count > 0) {
        forEachCharacterEnd(text, [&](std::size_t boundary) {
            end = boundary;
            return ++taken < count;
        });
    }
    return std::string(text.substr(0, end));
}

std::string trimmed(std::string_view text) {
    // With these start values, text that is all white space leaves first >= last and gives an
    // empty string. For " a b ", first becomes 1 and last 4, so "a b" is returned.
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCodePoint(text, [&](UChar32 c, std::size_t start, std::size_t end) {
        if (!isWhiteSpace(c)) {
            if (first == text.size()) first = start;
            last = end;
        }
        return true;
    });
    return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

std::vector<std::string> splitAtWhiteSpace(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t pieceStart = 0;
    bool inPiece = false;
    forEachCodePoint(text, [&](UChar32 c, std::size_t start, std::size_t) {
        if (isWhiteSpace(c)) {
            // A second space in a row finds inPiece false, so no empty piece is added.
            if (inPiece) pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
            inPiece = false;
        } else if (!inPiece) {
            pieceStart = start;
            inPiece = true;
        }
        return true;
    });
    // Text that ends inside a piece has no closing space, so the last piece is added here.
    if (inPiece) pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

bool containsWhiteSpace(std::string_view text) {
    bool found = false;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        found = isWhiteSpace(c);
        return !found;
    });
    return found;
}

std::string uppercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

// Each code point is mapped by itself. The first of a word uses up wordStart whether or not it is
// a letter, so "3D" gives "3d".
std::string capitalized(std::string_view text) {
    std::string out;
    bool wordStart = true;
    forEachCodePoint(text, [&](UChar32 c, std::size_t start, std::size_t end) {
        icu::UnicodeString character = fromUtf8(text.substr(start, end - start));
        if (isWhiteSpace(c)) {
            wordStart = true;
        } else if (wordStart) {
            character.toTitle(nullptr, icu::Locale::getRoot(),
                              U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
            wordStart = false;
        } else {
            character.toLower(icu::Locale::getRoot());
        }
        out += toUtf8(character);
        return true;
    });
    return out;
}

// Full folding may change lengths: "ß" folds to "ss", so "STRASSE" is found in "straße". An empty
// part is not found, because ICU's indexOf returns -1 for it.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    icu::UnicodeString folded = fromUtf8(text);
    icu::UnicodeString foldedPart = fromUtf8(part);
    folded.foldCase();
    foldedPart.foldCase();
    return folded.indexOf(foldedPart) >= 0;
}

std::string composed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = nfc().normalize(fromUtf8(text), status);
    check(status, "canonical composition");
    return toUtf8(result);
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
    // Equal bytes skip the ICU work. Otherwise ill-formed bytes compare as U+FFFD, so a lone 0xFF
    // and a lone 0xFE count as equivalent.
    return a == b || composed(a) == composed(b);
}

bool canonicallyEquivalentOptional(const std::optional<std::string>& a,
                                   const std::optional<std::string>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return canonicallyEquivalent(*a, *b);
}

std::string keepingLettersAndNumbers(std::string_view text) {
    std::string kept;
    std::size_t start = 0;
    forEachCharacterEnd(text, [&](std::size_t end) {
        const std::string_view character = text.substr(start, end - start);
        forEachCodePoint(character, [&](UChar32 first, std::size_t, std::size_t) {
            const bool letter = u_hasBinaryProperty(first, UCHAR_ALPHABETIC) != 0;
            const bool number = u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
            if (letter || number) kept += character;
            // Stops after the first code point, which decides for the whole cluster: "e" with
            // U+0301 is kept with its accent, "!" is dropped.
            return false;
        });
        start = end;
        return true;
    });
    return kept;
}

bool containsControlOrFormat(std::string_view text) {
    bool found = false;
    forEachCodePoint(text, [&](UChar32 c, std::size_t, std::size_t) {
        found = isControlOrFormat(c);
        return !found;
    });
    return found;
}

std::string removingControlAndFormat(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](UChar32 c, std::size_t start, std::size_t end) {
        // Ill-formed bytes arrive as U+FFFD, which is in neither category, so their original bytes
        // are copied unchanged.
        if (!isControlOrFormat(c)) out.append(text.substr(start, end - start));
        return true;
    });
    return out;
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence, whereas U8_NEXT_OR_FFFD could
        // not tell it from a genuine U+FFFD in the text.
        if (c < 0) return false;
    }
    return true;
}

std::string replacingInvalidUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size() + 8);
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            out += "\uFFFD";
        } else {
            out.append(
                text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
        }
    }
    return out;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte UTF-8 sequences are all 0x80 or above and never match this range.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isAsciiTokenCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

std::optional<std::string> colorHex(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string hex = trimmed(*text);
    // The size is in bytes: " #ff00aa " trims to seven and becomes "#FF00AA".
    if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
    for (std::size_t i = 1; i < hex.size(); ++i) {
        if (!isHexDigit(hex[i])) return std::nullopt;
        hex[i] = upperHexDigit(hex[i]);
    }
    return hex;
}

// Validity is tested first because the later walkers read bad bytes as U+FFFD and would accept
// them. The limit is inclusive and counts surrounding white space as well.
bool isDisplayText(std::string_view text, std::size_t maximumCharacters) {
    return isValidUtf8(text) && !trimmed(text).empty() &&
           characterCount(text) <= maximumCharacters && !containsControlOrFormat(text);
}

}  // namespace quelvo::text
