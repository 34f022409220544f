#pragma once

#include "model/Model.hpp"
