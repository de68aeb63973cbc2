/*
 * Holds one replaceable hook; running it while none is set does nothing.
 */
#include "midi/audition_hook.h"

namespace {

void (*gAuditionHook)() = nullptr;

}  // namespace

void SetAuditionHook(void (*hook)()) {
  gAuditionHook = hook;
}

void RunAuditionHook() {
  if (gAuditionHook) gAuditionHook();
}
