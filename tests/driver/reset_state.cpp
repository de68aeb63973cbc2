#include "driver/reset_state.h"

#include "app/voice_bank.h"
#include "files/file_selector.h"
#include "midi/mpu.h"
#include "midi/split_thru.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/options.h"
#include "platform/surface.h"
#include "platform/virtual_instrument/virtual_instrument.h"
#include "ui/popup.h"
#include "ui/zones.h"

void ResetAllState() {
  ResetSurface();
  ResetKeyboard();
  ResetMouseDriver();
  ResetHeadlessHost();
  ResetVirtualInstrument();
  ResetMpuLinkForTests();
  ResetSplitThruForTests();
  ResetHostHooks();
  ResetPlatformOptions();
  ResetVoiceLibraryForTests();
  ResetFileSelectorForTests();
  ResetZoneTableForTests();
  ResetPopupForTests();
}
