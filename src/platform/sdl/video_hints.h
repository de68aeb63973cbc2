#pragma once
// SDL's video hints a system asks for, each system's in its backend/ folder.

// Called before SDL starts its video.
void SetSystemVideoHints();
