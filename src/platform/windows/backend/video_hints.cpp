#include "platform/sdl/video_hints.h"

#include <SDL.h>

// Without it a scaled desktop (150 %, say) stretches the window's picture
// blurred; aware of each monitor's DPI, the window is sized in real pixels
// and keeps its integer scale, sharp.
void SetSystemVideoHints() {
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}
