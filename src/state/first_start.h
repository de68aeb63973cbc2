#pragma once
// The very first start for a user: the four banks hold the example banks, as
// a synthesizer arrives with its factory voices.

// When neither the options file nor the program's state directory exists
// yet, opens the example banks into the four banks (clean, each with its
// file) and makes the state directory, so that every later start begins
// with empty banks (or the session offered back) as before. Does nothing
// where no state directory can be named. True when it opened any.
bool OpenExampleBanksOnFirstStart();
