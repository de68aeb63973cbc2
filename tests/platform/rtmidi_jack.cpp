/*
 * Gives the tests a JACK server, a client on it and child processes, and polls with time-outs
 * where it waits for them. JackServer and ProgramProcess both start children through Spawn and
 * collect them through WaitFor, a pid_ of -1 meaning that there is none. JackPeer works on two
 * threads: the test's thread queues messages and polls what came in, while JACK's thread moves
 * both in Process, with mutex_ guarding the two buffers. The server must be up before a peer
 * opens, since clients here do not start one.
 */
#include "platform/rtmidi_jack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/midiport.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Quiet(const char*) {}

bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// Looks args[0] up on PATH and returns -1 when it cannot be started. The argv pointers lead into
// the strings of args, which must therefore stay unchanged until posix_spawnp returns.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls, as waitpid has no time-out of its own. An exit code comes back as it is, a death by
// signal as 128 plus its number (SIGKILL, 9, gives 137), and -1 means the deadline passed. A
// result of 0 or more also means the child is collected and its pid must not be used again.
int WaitFor(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (Clock::now() > deadline) return -1;
    SleepMs(5);
  }
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::atomic<int> gSerial{0};

// The process id keeps test programs running side by side apart, the serial number the files
// within one of them.
std::string TempPath(const std::string& what) {
  return testing::TempDir() + "tavrel-" + std::to_string(getpid()) + "-" +
         std::to_string(++gSerial) + "-" + what;
}

}  // namespace

bool JackServer::Installed() {
  return OnPath("jackd");
}

bool JackServer::Restart() {
  Kill();
  return RunServer();
}

void JackServer::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  WaitFor(pid_, 5000);
  // Makes a second Kill and the destructor's signals do nothing.
  pid_ = -1;
}

bool JackServer::Start() {
  // flock blocks until the test holding the lock lets go. O_CLOEXEC keeps the descriptor out of
  // jackd and the programs started later: an inherited copy would hold the lock after this process
  // closed its own.
  lock_ = open((testing::TempDir() + "tavrel-jack-tests.lock").c_str(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_ >= 0) flock(lock_, LOCK_EX);
  return RunServer();
}

// Synchronous, with a client time-out far above a busy machine's stalls: an
// asynchronous server that runs a period before a late client is done hands
// its peers that client's last buffer again, and a message arrives twice.
constexpr char kClientTimeoutMs[] = "5000";

bool JackServer::RunServer() {
  // One name for every test server: JACK reclaims a dead server's registry
  // slot only for a server of the same name, and holds eight slots in all,
  // so unique names would use them up whenever a server dies uncleanly.
  const std::string name = "tavrel-test";
  // Set before the spawn and the probe: the clients name no server when they open, so this
  // variable is what leads them to this one.
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  pid_ = Spawn({"jackd", "-n", name, "-r", "-S", "-t", kClientTimeoutMs, "-d", "dummy", "-r",
                "48000", "-p", "256"},
               TempPath("jackd.out"), TempPath("jackd.err"));
  if (pid_ < 0) return false;
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  // A running process is not yet an answering server, so only a client that opens counts as
  // success. The 200 tries sleep 25 ms each, about five seconds in all.
  for (int i = 0; i < 200; ++i) {
    jack_status_t status;
    if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status)) {
      jack_client_close(probe);
      return true;
    }
    SleepMs(25);
  }
  return false;
}

JackServer::~JackServer() {
  if (pid_ >= 0) {
    kill(pid_, SIGTERM);
    if (WaitFor(pid_, 5000) < 0) {
      kill(pid_, SIGKILL);
      WaitFor(pid_, 5000);
    }
  }
  // Released last, so that the next test starts its server only after this one was told to end and
  // waited for.
  if (lock_ >= 0) close(lock_);  // and with it the lock
}

bool JackPeer::Open(const char* clientName) {
  // A server that has just started can still turn a client away under load.
  for (int tries = 0; !client_ && tries < 100; ++tries) {
    jack_status_t status;
    client_ = jack_client_open(clientName, JackNoStartServer, &status);
    if (!client_) SleepMs(30);
  }
  if (!client_) return false;
  in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  // JACK takes a process callback only before activation, and Process uses both ports, so they are
  // registered first.
  jack_set_process_callback(client_, Process, this);
  return in_ && out_ && jack_activate(client_) == 0;
}

JackPeer::~JackPeer() {
  if (client_) jack_client_close(client_);
}

std::string JackPeer::InName() const {
  return jack_port_name(in_);
}
std::string JackPeer::OutName() const {
  return jack_port_name(out_);
}

bool JackPeer::WaitForPort(const std::string& name, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (jack_port_by_name(client_, name.c_str())) return true;
    SleepMs(10);
  }
  return false;
}

// An existing connection counts as a failure too: jack_connect returns EEXIST for it.
bool JackPeer::Connect(const std::string& from, const std::string& to) {
  return jack_connect(client_, from.c_str(), to.c_str()) == 0;
}

bool JackPeer::ConnectBothWays(const std::string& theirIn, const std::string& theirOut) {
  return WaitForPort(theirIn) && WaitForPort(theirOut) && Connect(OutName(), theirIn) &&
         Connect(theirOut, InName()) && WaitConnected();
}

bool JackPeer::WaitInConnected(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (jack_port_connected(in_) > 0) {
      // A period is 256 / 48000 s, about 5.3 ms, so this lets some 18 of them pass.
      SleepMs(100);
      return true;
    }
    SleepMs(10);
  }
  return false;
}

bool JackPeer::WaitConnected(int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (jack_port_connected(in_) > 0 && jack_port_connected(out_) > 0) {
      SleepMs(100);
      return true;
    }
    SleepMs(10);
  }
  return false;
}

// Only queues: Process sends one message a period, so five messages need at least five periods.
void JackPeer::Send(const Bytes& message) {
  std::lock_guard lock(mutex_);
  pending_.push_back(message);
}

Bytes JackPeer::WaitReceived(size_t count, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    {
      std::lock_guard lock(mutex_);
      // Leaving the loop also releases the lock, which Received takes again; the mutex is not
      // recursive. After a time-out the caller gets whatever came in, perhaps fewer than count
      // bytes.
      if (received_.size() >= count) break;
    }
    SleepMs(5);
  }
  return Received();
}

Bytes JackPeer::WaitReceivedEnding(const Bytes& tail, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    {
      std::lock_guard lock(mutex_);
      // The size is compared first, or the iterator would point before the start of received_. An
      // empty tail matches at once.
      if (received_.size() >= tail.size() &&
          std::equal(tail.begin(), tail.end(), received_.end() - static_cast<long>(tail.size())))
        break;
    }
    SleepMs(5);
  }
  return Received();
}

Bytes JackPeer::Received() {
  std::lock_guard lock(mutex_);
  return received_;
}

void JackPeer::ClearReceived() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

// One message a period keeps every event's time in order and within the
// buffer; the tests send little.
int JackPeer::Process(jack_nframes_t frames, void* context) {
  auto* self = static_cast<JackPeer*>(context);
  std::lock_guard lock(self->mutex_);
  void* in = jack_port_get_buffer(self->in_, frames);
  const jack_nframes_t count = jack_midi_get_event_count(in);
  for (jack_nframes_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, in, i) == 0)
      self->received_.insert(self->received_.end(), event.buffer, event.buffer + event.size);
  }
  void* out = jack_port_get_buffer(self->out_, frames);
  // Needed every period, even with nothing to send: JACK does not clear the buffer, and old events
  // could go out again.
  jack_midi_clear_buffer(out);
  if (!self->pending_.empty()) {
    const Bytes& m = self->pending_.front();
    // A message leaves the queue only once written; a refused one stays in front for the next
    // period, which keeps the order.
    if (jack_midi_event_write(out, 0, m.data(), m.size()) == 0)
      self->pending_.erase(self->pending_.begin());
  }
  return 0;
}

bool ProgramProcess::Start(const std::vector<std::string>& args) {
  outPath_ = TempPath("program.out");
  errPath_ = TempPath("program.err");
  pid_ = Spawn(args, outPath_, errPath_);
  return pid_ > 0;
}

// Asked to end first: a JACK client killed outright leaves the server waiting
// for it for most of a minute, and every other client's close waits too.
ProgramProcess::~ProgramProcess() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  if (WaitFor(pid_, 2000) >= 0) return;
  kill(pid_, SIGKILL);
  WaitFor(pid_, 5000);
}

void ProgramProcess::Signal(int signal) {
  kill(pid_, signal);
}

int ProgramProcess::WaitExit(int timeoutMs) {
  const int status = WaitFor(pid_, timeoutMs);
  // Forgotten once collected, so the destructor cannot signal a process that was given the same
  // number later. After a time-out it is kept, and the destructor ends the program.
  if (status >= 0) pid_ = -1;
  return status;
}

std::string ProgramProcess::Output() const {
  return Slurp(outPath_);
}
std::string ProgramProcess::Errors() const {
  return Slurp(errPath_);
}
