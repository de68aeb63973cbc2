#pragma once
// What the tests through a real MIDI stack need: a JACK server of their own
// (the dummy backend, a name no other run uses), a small peer with one MIDI
// in and one MIDI out port, and the real program started as a process.
#include <jack/jack.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// jackd -n NAME -r -S -t 5000 -d dummy -r 48000 -p 256, with JACK_DEFAULT_SERVER=NAME
// set for this process and the ones it starts. One test at a time on the
// machine holds a server (a lock file): JACK keeps at most eight servers in
// its shared registry, and parallel servers on a busy machine miss periods,
// losing MIDI events. The period is longer than a latency test would take
// for the same reason.
class JackServer {
 public:
  static bool Installed();
  bool Start();  // false when it does not answer within seconds
  // Kills the server (as a crash would) and starts it again by the same name.
  bool Restart();
  void Kill();  // as a crash would, for good
  ~JackServer();

 private:
  bool RunServer();
  int lock_ = -1;
  pid_t pid_ = -1;
};

class JackPeer {
 public:
  bool Open(const char* clientName);  // ports "in" and "out"
  ~JackPeer();
  std::string InName() const;
  std::string OutName() const;
  bool WaitForPort(const std::string& name, int timeoutMs = 5000);
  bool Connect(const std::string& from, const std::string& to);
  // Waits until both of the peer's ports are connected, and then a few dozen
  // periods more, so that the server's graph carries the connections.
  bool WaitConnected(int timeoutMs = 5000);
  // Once the other side's two ports are there: the peer's out to theirIn,
  // theirOut to the peer's in, and waits as WaitConnected.
  bool ConnectBothWays(const std::string& theirIn, const std::string& theirOut);
  // The same for the peer's "in" port alone (a program that only sends).
  bool WaitInConnected(int timeoutMs = 5000);
  // Each call is one MIDI message (one JACK event).
  void Send(const Bytes& message);
  // Waits until at least count bytes came in; all of them, in order.
  Bytes WaitReceived(size_t count, int timeoutMs = 5000);
  // Waits until what came in ends with these bytes; all of it.
  Bytes WaitReceivedEnding(const Bytes& tail, int timeoutMs = 5000);
  Bytes Received();
  void ClearReceived();

 private:
  static int Process(jack_nframes_t frames, void* self);
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::mutex mutex_;
  std::vector<Bytes> pending_;
  Bytes received_;
};

// The real program as a child process; standard output and error go to files.
class ProgramProcess {
 public:
  bool Start(const std::vector<std::string>& args);
  ~ProgramProcess();
  void Signal(int signal);
  int WaitExit(int timeoutMs = 10000);  // -1 after the time-out
  std::string Output() const;
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};
