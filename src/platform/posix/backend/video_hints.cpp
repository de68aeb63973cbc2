#include "platform/sdl/video_hints.h"

void SetSystemVideoHints() {}  // X11 and Wayland need none
