#pragma once
// What follows every audition (a voice sent as memory 0 with its program
// change, from the main screen or the editor): the hook runs right after.
void SetAuditionHook(void (*hook)());  // nullptr: none
void RunAuditionHook();
