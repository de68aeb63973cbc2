#pragma once
// Process signals: SIGINT and SIGTERM end the program as Quit does, SIGUSR1
// takes a screenshot. The handlers only note the request for the idle wait.
// SIGPIPE is ignored: a write to a pipe nobody reads fails instead.
void InstallSignalHandlers();
