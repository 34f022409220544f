#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo::text {

// Unicode rules for the texts the operator types and the services send, on ICU, in one place
// so that every length limit, trim and comparison agrees. Texts are UTF-8; an ill-formed byte
// sequence counts as one U+FFFD wherever a function reads characters.

// User-perceived characters (extended grapheme clusters): "é" written with a combining accent,
// a family emoji joined with ZWJ and a flag each count as one.
std::size_t characterCount(std::string_view text);

// UTF-16 code units: a character outside the Basic Multilingual Plane counts as two.
std::size_t utf16Length(std::string_view text);

// The first `count` user-perceived characters, never cutting a cluster.
std::string prefixCharacters(std::string_view text, std::size_t count);

// Removes white space and line breaks (the Unicode White_Space property: spaces, tabs, line
// feeds, carriage returns, U+0085, no-break spaces, U+2028, U+2029, U+3000, ...) at both ends.
std::string trimmed(std::string_view text);

// The pieces between runs of White_Space characters; empty pieces are dropped.
std::vector<std::string> splitAtWhiteSpace(std::string_view text);

// True when any character has the White_Space property.
bool containsWhiteSpace(std::string_view text);

// Full Unicode case mappings, independent of the user's locale ("ß" upper-cases to "SS").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// Lower-cases the ASCII letters A to Z only, so that no letter of another script (the Kelvin sign,
// say) folds into a host name or key it does not equal.
std::string asciiLowercased(std::string_view text);

// An ASCII letter of either case, an ASCII digit, "_" or "-": the characters of video
// identifiers and stream keys.
bool isAsciiTokenCharacter(char c);

// Every word (a run between White_Space characters) with its first character in title case and
// the rest in lower case: "ON AIR" gives "On Air".
std::string capitalized(std::string_view text);

// Case-insensitive substring test by Unicode case folding.
bool containsIgnoringCase(std::string_view text, std::string_view part);

// Canonical composition (NFC), the form in which texts are ordered and compared.
std::string composed(std::string_view text);

// True when the texts are canonically equivalent: precomposed "é" equals "e" and U+0301.
bool canonicallyEquivalent(std::string_view a, std::string_view b);
// Absent equals only absent.
bool canonicallyEquivalentOptional(const std::optional<std::string>& a,
                                   const std::optional<std::string>& b);

// The user-perceived characters that are letters or numbers, in order: those whose first code
// point is alphabetic or has a numeric value. A letter keeps its combining marks; spaces,
// punctuation and symbols are dropped.
std::string keepingLettersAndNumbers(std::string_view text);

// Control (Cc) and format (Cf) characters: tabs, line breaks, zero-width joiners and spaces,
// direction marks and overrides.
bool containsControlOrFormat(std::string_view text);

// Text the operator or a service may show: valid UTF-8, not only white space, at most
// `maximumCharacters` user-perceived characters, and no control or format character.
bool isDisplayText(std::string_view text, std::size_t maximumCharacters);
std::string removingControlAndFormat(std::string_view text);

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
// The text with every ill-formed byte sequence replaced by U+FFFD; well-formed text unchanged.
std::string replacingInvalidUtf8(std::string_view text);

// A colour written "#" and exactly six hexadecimal digits once white space is trimmed from both
// ends, in upper case; anything else (a sign, five or seven digits, no "#") is none.
std::optional<std::string> colorHex(std::optional<std::string_view> text);

}  // namespace quelvo::text
