/*
 * Puts the program's global state back to its starting values, one subsystem after another, so
 * that runs in the same process do not affect each other. Session::Start calls it before creating
 * the program thread and before choosing port, host and exit handler.
 */
#include "driver/reset_state.h"

#include "app/options.h"
#include "core/bank_history.h"
#include "core/fatal.h"
#include "core/kept_voices.h"
#include "core/voice_bank.h"
#include "editor/midi_learn.h"
#include "explore/explore_random.h"
#include "files/file_selector.h"
#include "instrument/virtual_instrument.h"
#include "library/categories.h"
#include "library/scan_job.h"
#include "midi/audition_note.h"
#include "midi/mpu.h"
#include "midi/sounding_notes.h"
#include "midi/split_thru.h"
#include "platform/audio.h"
#include "platform/audio_record.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "state/session.h"
#include "state/settings.h"
#include "ui/mouse.h"
#include "ui/popup.h"
#include "ui/zones.h"
#include "window/explore_popups.h"
#include "window/keyboard_picture.h"
#include "window/library_screen.h"
#include "window/main_loop.h"
#include "window/main_screen.h"
#include "window/parent_marks.h"
#include "window/recorder.h"

// Call it before installing anything of a test's own: it selects kVirtualInstrumentPort and clears
// the thru filter, so a port set earlier would be replaced.
void ResetAllState() {
  SetFatalHandler(HostFatal);
  ResetSurface();
  ResetKeyboard();
  ResetMouseDriver();
  ResetHeadlessHost();
  // The sound stops before the instrument's engine restarts; no test opens a
  // device unless it installs a backend itself.
  ResetAudio();
  AudioRecordStop();
  ResetVirtualInstrument();
  ResetAuditionNote();
  ResetKeyboardPicture();
  ResetSoundStatus();
  ResetMouseLastRead();
  // The default port is back in place before the link state is reset; a session given another port
  // sets it after this whole function has run.
  SetMpuPort(&kVirtualInstrumentPort);
  ResetMpuLink();
  ResetSplitThru();
  SetThruControlFilter(nullptr);
  ResetHost();
  ResetPlatformOptions();
  ResetBanks();
  ResetBankHistory();
  ResetFileSelector();
  ResetZoneTable();
  InstallWaitPassHook();  // as the program does first
  ResetPopup();
  ResetSettings();
  ResetMidiLearn();
  ResetKeptVoices();
  ResetParentMarks();
  ResetExploreChoices();
  ResetExploreRandom();
  ResetSoundingNotes();
  ResetRecorder();
  ResetLibraryScreen();
  ResetScanJob();
  ResetCategories();
  ResetSession();  // the last run's lock goes as a killed program's does
}
