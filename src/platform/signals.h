#pragma once
// Process signals: SIGINT and SIGTERM end the program as Quit does, SIGUSR1
// takes a screenshot. The handlers only note the request; a thread that
// waits for them (through a pipe the handlers write to) wakes the idle wait,
// so that the request is handled at once. SIGPIPE is ignored: a write to a
// pipe nobody reads fails instead.
void InstallSignalHandlers();
