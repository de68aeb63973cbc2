#pragma once
// The Midi menu's "Ports..." popup.
void RunPortPopup();
