// Text normalization over any bytes, as names, titles and keys arrive from services and
// phones: nothing crashes, and well-formed text stays well-formed through every step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Text.hpp"
#include "cameras/CameraPairing.hpp"
#include "fuzz/FuzzSupport.hpp"

// Runs the text functions over the raw bytes and then over their repaired form, and checks the
// results only where the input is valid UTF-8. Raw bytes that are already valid are therefore
// checked in both passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    const std::string_view raw = fuzz::textOf(data, size);
    const std::string repaired = text::replacingInvalidUtf8(raw);
    QUELVO_FUZZ_HOLDS(text::isValidUtf8(repaired));
    // Repair may change only malformed input.
    if (text::isValidUtf8(raw)) QUELVO_FUZZ_HOLDS(repaired == raw);

    // Every reader of names meets bytes as they came; only the repaired text has properties.
    for (const std::string_view input : {raw, std::string_view(repaired)}) {
        const bool valid = text::isValidUtf8(input);
        const std::string composed = text::composed(input);
        const std::string trimmed = text::trimmed(input);
        const std::string cleaned = text::removingControlAndFormat(input);
        const std::string prefix = text::prefixCharacters(input, 60);
        const std::string name = CameraPairing::cleanName(input);
        const std::string upper = text::uppercased(input);
        const std::string lower = text::lowercased(input);
        const std::string capitalized = text::capitalized(input);
        const std::string letters = text::keepingLettersAndNumbers(input);
        // The results of these calls are dropped: they run only to show that they return on any
        // bytes.
        text::splitAtWhiteSpace(input);
        text::characterCount(input);
        text::utf16Length(input);
        text::isDisplayText(input, 60);
        text::containsIgnoringCase(input, "ab");
        text::colorHex(input);
        text::asciiLowercased(input);
        // Stands after the calls, so that malformed bytes still reach each function before the
        // checks are skipped.
        if (!valid) continue;
        for (const std::string* out : {&composed, &trimmed, &cleaned, &prefix, &name, &upper,
                                       &lower, &capitalized, &letters}) {
            QUELVO_FUZZ_HOLDS(text::isValidUtf8(*out));
        }
        // Composing twice must give what composing once gives, and the same is asked of trimming
        // below.
        QUELVO_FUZZ_HOLDS(text::composed(composed) == composed);
        QUELVO_FUZZ_HOLDS(text::canonicallyEquivalent(input, composed));
        QUELVO_FUZZ_HOLDS(text::trimmed(trimmed) == trimmed);
        QUELVO_FUZZ_HOLDS(!text::containsControlOrFormat(cleaned));
        QUELVO_FUZZ_HOLDS(text::characterCount(prefix) <= 60);
        // The limit counts characters but this compares bytes: 60 characters of two bytes each
        // make a prefix of 120 bytes, which must be the first 120 of the input.
        QUELVO_FUZZ_HOLDS(input.substr(0, prefix.size()) == prefix);
        QUELVO_FUZZ_HOLDS(text::characterCount(name) <= 60 && !text::containsControlOrFormat(name));
    }
    return 0;
}
