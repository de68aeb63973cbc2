#pragma once
// The JACK server under RtMidi's JACK ports. RtMidi does not tell when the
// server goes away or a port comes or goes (its ports would take bytes and
// lose them silently), so a client of our own listens; and a JACK client
// with no server to talk to crashes when it opens a port, so a server is
// asked first whether it answers.
#include <string>

// True when a server answers, asked without starting one and without noise.
bool JackServerAnswers();

// A JACK connection takes effect at the start of a later period: messages
// sent before would be lost, among them the program changes of start-up.
// Waits four periods, at least 10 ms.
void LetJackConnectionsSettle();

// Starts the listening client; the handlers run on JACK's threads. Nothing
// when no server answers.
void WatchJackServer(void (*serverGone)(), void (*portsChanged)());
// Closes the listening client, unless its server is gone (the client went
// with it).
void StopWatchingJackServer(bool serverGone);

// True when the port of that name is there, as the listening client sees
// it; an empty name is always there.
bool JackPortExists(const std::string& name);
