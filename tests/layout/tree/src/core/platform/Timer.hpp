#pragma once

#include "base/Text.hpp"
