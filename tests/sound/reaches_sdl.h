#pragma once
// A sound header that reaches for the window library: the header check must refuse it.
#include <SDL2/SDL.h>

#include "instrument/fm_engine.h"
