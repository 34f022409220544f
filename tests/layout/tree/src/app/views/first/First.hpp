#pragma once

#include "views/second/Second.hpp"
