#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "games/DiamondSituation.hpp"
#include "graphics/Canvas.hpp"
#include "graphics/ScoreboardColors.hpp"

namespace quelvo {

// What the classic and the sports scoreboards draw alike.
namespace ScoreboardDrawing {

inline constexpr SrgbColor white{1, 1, 1, 1};
inline constexpr SrgbColor black{0, 0, 0, 1};
inline constexpr SrgbColor orange{1, 0.5, 0, 1};
inline constexpr SrgbColor systemBlue{0, 0.478, 1, 1};
inline constexpr std::string_view staleNotice = "SCORE UPDATE DELAYED";

// "#" and exactly six hexadecimal digits, nothing else (no sign, no white space); otherwise
// the fallback.
SrgbColor hexColor(std::optional<std::string_view> text, const SrgbColor& fallback);

// Black on colours where dark text contrasts better, white elsewhere.
SrgbColor ink(std::string_view backgroundHex);
SrgbColor withAlpha(SrgbColor color, double alpha);

// The first character of each of the first two words, upper-cased: "North Valley" gives "NV".
std::string badgeLetters(std::string_view name);

// "1 OUT" or "n OUTS" and three bases standing on their corners, filled when occupied.
void drawDiamondSituation(Canvas& canvas, const DiamondSituation& situation, const Rect& rect,
                          const SrgbColor& ink);
std::string outsText(std::int64_t outs);

}  // namespace ScoreboardDrawing

}  // namespace quelvo
