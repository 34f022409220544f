#pragma once

namespace quelvo::LaunchSwitches {

// The switches the program acts on, each only as a whole argument written exactly so; every
// other argument is no switch and is otherwise ignored.
inline constexpr const char* privateSelfCheck = "--private-self-check";
inline constexpr const char* betaSelfCheck = "--beta-self-check";
inline constexpr const char* demo = "--demo";

// Whether `name` is among the arguments after the program's name; `arguments` ends with a null,
// as the process's arguments do.
bool given(const char* const* arguments, const char* name);

}  // namespace quelvo::LaunchSwitches
