#pragma once
// A sound header that reaches into the program above the sound: the header check must refuse it.
#include "instrument/fm_engine.h"
#include "platform/host.h"
