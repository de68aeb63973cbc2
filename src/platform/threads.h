#pragma once
// What the backends ask of the system for their threads.
#include <thread>

// The name tools list the thread by.
void NameThread(std::thread& thread, const char* name);
// The calling thread asks once for the scheduling audio clients get, so a
// busy machine does not starve it; where that is not granted it runs on.
void RaiseAudioThreadPriority();
