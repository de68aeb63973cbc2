#pragma once
// Resets every subsystem's global state to that of a fresh run. Used by the
// test driver and the fuzz targets, so that one list names every reset.
void ResetAllState();
