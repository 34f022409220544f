#pragma once

#include "platform/Timer.hpp"
