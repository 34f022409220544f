#pragma once

namespace quelvo::QuelvoPalette {

// The colours every window draws with, as CSS colours for the dark background. Percentages keep
// the exact values, which eight-bit numbers would round.
inline constexpr const char* action = "rgb(18%,64%,88%)";
inline constexpr const char* ink = "rgb(3.5%,6%,10%)";
inline constexpr const char* surface = "rgba(255,255,255,0.07)";
inline constexpr const char* border = "rgba(255,255,255,0.17)";
inline constexpr const char* success = "rgb(48,209,88)";
inline constexpr const char* attention = "rgb(255,159,10)";
inline constexpr const char* destructive = "rgb(255,69,58)";
inline constexpr const char* destructiveFill = "rgba(255,69,58,0.16)";
inline constexpr const char* destructiveBorder = "rgba(255,69,58,0.6)";
inline constexpr const char* secondaryLabel = "rgba(235,235,245,0.6)";
inline constexpr const char* window = "rgb(14,17,22)";

}  // namespace quelvo::QuelvoPalette
