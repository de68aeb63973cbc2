/*
 * Returns at once and leaves the MIDI ports untouched.
 */
#include "app/port_popup.h"

void RunPortPopup() {}
