#pragma once

#include "base/Text.hpp"
#include "platform/Timer.hpp"
