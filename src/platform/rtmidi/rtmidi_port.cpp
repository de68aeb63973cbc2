#include "platform/rtmidi/rtmidi_port.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/byte_queue.h"
#include "platform/host.h"
#include "platform/mpu_uart.h"
#include "platform/rtmidi/jack_server.h"
#include "platform/rtmidi/midi_api.h"
#include "platform/threads.h"

namespace {

constexpr size_t kInputMax = kByteQueueCapacity;  // bytes held for the program at most

// The output is paced, as an MPU-401's is by its wire: the interface holds a
// few bytes and then shows itself busy until they have left. Without this a
// burst (the thru forwarding a bulk dump) would overflow what a JACK port
// takes in one period (256 bytes at 64 frames), and messages would be lost.
// The pace is four times MIDI's 3,125 bytes per second, so that the thru
// keeps up with a keyboard at full rate even where the split sends three
// bytes for two (a note number in running status gets a status of its own).
using Clock = std::chrono::steady_clock;
constexpr auto kOutputByteTime = std::chrono::microseconds(80);
constexpr int kOutputFifoBytes = 32;

void LookAtJackPorts();

// The ports' own threads (JACK's process thread among them) must never wait
// on the program: they queue the bytes and wake the host only where that
// takes no lock (HostTryWake), else leave the wake to a thread of ours. A
// port or server that came or went is looked at by the host's port timer, on
// the program's thread; this thread sets it.
class HostWaker {
 public:
  void Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    NameThread(thread_, "midi waker");  // as tools list threads
  }
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    due_.notify_one();
    thread_.join();
  }
  void Request() {
    {
      std::lock_guard lock(mutex_);
      wakeDue_ = true;
    }
    due_.notify_one();
  }
  void RequestLook() {
    {
      std::lock_guard lock(mutex_);
      lookDue_ = true;
    }
    due_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      due_.wait(lock, [this] { return wakeDue_ || lookDue_ || stop_; });
      if (stop_) return;
      const bool look = lookDue_;
      wakeDue_ = lookDue_ = false;
      lock.unlock();
      if (look)
        HostSetTimer(kTimerMidiPorts, HostClock::now(), LookAtJackPorts);  // wakes the wait
      else
        HostWake();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable due_;
  bool wakeDue_ = false;
  bool lookDue_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// The queue is declared before the ports so that it outlives them: the
// ports' threads deliver into it until they are closed. The port's thread
// touches only the queue and the atomics marked so; the rest belongs to the
// program's thread, under the lock.
struct Link {
  std::mutex mutex;
  ByteQueue input;                       // the port's thread pushes, the program takes
  std::atomic<bool> takesInput{false};   // the front is in UART mode (the port's thread reads)
  std::atomic<bool> awaiting{false};     // a port operation waits for input (ditto)
  std::counting_semaphore<> awaited{0};  // released by the port's thread for that wait
  // The answers to commands, behind the bytes that came before the first.
  int answersDue = 0;
  size_t aheadOfAnswer = 0;
  // Every byte that never came out, wherever it was lost: what a full queue
  // could not take, what an output port refused, what a close threw away.
  std::atomic<long long> dropped{0};
  long long droppedTold = 0;    // of them, told so far
  bool floodTold = false;       // the line about a flood, told once
  std::atomic<int> sending{0};  // the bytes of the message being sent now
  MpuUart front = {};
  Clock::time_point wireFree;  // when the last byte written will have left
  HostWaker waker;
  std::unique_ptr<RtMidiIn> in;
  std::unique_ptr<RtMidiOut> out;
  // With JACK: the server went away, as the listening client heard
  // (jack_server.h).
  std::atomic<bool> serverGone{false};
  // The ports as chosen, and the names found for the named ones: what a
  // vanished port or server is opened again as.
  MidiPortChoice choice;
  std::string inPort, outPort;
  bool isOpen = false;
  bool chosen = false;  // a choice was opened once: it is kept open from then on
  bool lost = false;    // opening it again failed: tried again and again
  RtMidi::Api api = RtMidi::UNSPECIFIED;
  std::atomic<bool> graphChanged{false};  // a port came or went (JACK)
  bool portGone = false;                  // a named port is not there
  // A port that goes away is told while the graph still shows it: a change
  // is looked at once more, a while later.
  bool lookAgain = false;
  Clock::time_point nextCheck;

  // The waker outlives every Close: ports are opened again on the program's
  // thread while a test's task holds the headless host's lock, and the
  // waker may be on its way into HostWake then, which that lock blocks.
  ~Link() {
    Close();
    waker.Stop();
    ThrowAwayWhatIsHeld();
    TellDroppedInAll();
  }
  bool InputWaiting() const { return answersDue > 0 || ByteQueueSize(input) > 0; }
  // Empties the queue, answers and all; how many bytes that threw away.
  long long ThrowAwayInput() {
    const long long count = static_cast<long long>(ClearBytes(input)) + answersDue;
    answersDue = 0;
    aheadOfAnswer = 0;
    return count;
  }
  void NoteUartMode() { takesInput = front.uart; }
  // Bytes of a message the output still held for its end (a system
  // exclusive cut off, a channel message short of its data).
  long long HeldForOutput() const {
    const MidiAssembler& a = front.assembler;
    if (a.inSysex) return a.sysexLength;
    return a.status != 0 && a.dataCount > 0 ? a.dataCount + 1 : 0;
  }
  // The ports end for good: what was queued or held is thrown away.
  void ThrowAwayWhatIsHeld() {
    std::lock_guard lock(mutex);
    dropped += ThrowAwayInput() + HeldForOutput();
    ResetMpuUart(front);
    NoteUartMode();
  }
  void TellDroppedInAll() {
    const long long all = dropped;
    if (all <= droppedTold) return;
    std::fprintf(stderr,
                 "tavrel: MIDI: %lld bytes in all never came out (dropped by a full queue or "
                 "an output port, or thrown away when the ports closed)\n",
                 all);
    droppedTold = all;
  }
  // Closes a port; its thread delivers nothing more after this. Closing a
  // port of a server that is gone crashes inside JACK: the dead clients are
  // kept, never touched again.
  template <typename Port>
  void LetGo(std::unique_ptr<Port>& port) {
    static auto* const deadClients = new std::vector<RtMidi*>;
    if (port && serverGone) deadClients->push_back(port.release());
    port.reset();
  }
  void Close() {
    LetGo(in);
    LetGo(out);
    StopWatchingJackServer(serverGone);
    serverGone = false;
    graphChanged = false;
    portGone = false;
    lookAgain = false;
    isOpen = false;
  }
};

Link gLink;

// A message an output port refuses (its buffer full) comes as a warning,
// during the send: its bytes are counted as dropped.
void ReportError(RtMidiError::Type type, const std::string& text, void*) {
  if (type == RtMidiError::WARNING && gLink.sending > 0) gLink.dropped += gLink.sending;
  if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
  std::fprintf(stderr, "tavrel: MIDI: %s\n", text.c_str());
}

std::vector<std::string> PortNames(RtMidi& midi) {
  std::vector<std::string> names;
  const unsigned count = midi.getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(midi.getPortName(i));
  return names;
}

std::string Listed(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

// The port whose name is the text, else the one port whose name contains
// it; -1 when none or several do.
int FindPort(const std::vector<std::string>& names, const std::string& text) {
  int found = -1, matches = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<int>(i);
    if (names[i].find(text) != std::string::npos) {
      found = static_cast<int>(i);
      ++matches;
    }
  }
  return matches == 1 ? found : -1;
}

bool OpenNamed(RtMidi& midi, const std::string& text, const char* direction, std::string& found,
               bool quiet) {
  const std::vector<std::string> names = PortNames(midi);
  const int index = FindPort(names, text);
  if (index < 0) {
    if (quiet) return false;
    std::fprintf(stderr, "tavrel: no single MIDI %s port matches \"%s\"; the %s ports are: %s\n",
                 direction, text.c_str(), direction, Listed(names).c_str());
    return false;
  }
  midi.openPort(static_cast<unsigned>(index), kOwnPortName);
  found = names[static_cast<size_t>(index)];
  return true;
}

// The program's own clients, which no listing offers.
bool IsOwnPort(const std::string& name) {
  for (const char* client :
       {kOwnInClient, kOwnOutClient, "Tavrel probe", "Tavrel watch", "Tavrel list"})
    if (name.rfind(std::string(client) + ":", 0) == 0) return true;
  return false;
}

// On the port's own thread: no lock, no allocation.
void Receive(double, std::vector<unsigned char>* message, void*) {
  if (!gLink.takesInput) return;  // outside UART mode nothing reaches the program
  bool wasEmpty = false;
  const size_t taken = PushBytes(gLink.input, message->data(), message->size(), wasEmpty);
  gLink.dropped += static_cast<long long>(message->size() - taken);
  // The program takes all that waits before it waits again: only bytes that
  // go into an empty queue wake it.
  if (taken == 0 || !wasEmpty) return;
  if (gLink.awaiting) gLink.awaited.release();
  if (!HostTryWake()) gLink.waker.Request();
}

void SendMessage(const uint8_t* bytes, int count, void*) {
  if (!gLink.out) return;
  gLink.sending = count;
  gLink.out->sendMessage(bytes, static_cast<size_t>(count));
  gLink.sending = 0;
}

Clock::time_point OutputFreeAt() {
  return gLink.wireFree - kOutputFifoBytes * kOutputByteTime;
}

uint8_t ReadStatus() {
  std::lock_guard lock(gLink.mutex);
  // A JACK server that went away, or a named port that vanished, is an
  // interface that no longer takes bytes: the port operations' time-out then
  // tells the user.
  return MpuUartStatus(gLink.InputWaiting(), Clock::now() < OutputFreeAt() || gLink.serverGone ||
                                                 gLink.portGone || gLink.lost);
}

// Told once, on the program's thread, once the queue has emptied.
void TellDroppedInput() {
  const long long dropped = gLink.dropped;
  if (gLink.floodTold || dropped == 0 || gLink.InputWaiting()) return;
  gLink.floodTold = true;
  gLink.droppedTold = dropped;
  std::fprintf(stderr,
               "tavrel: MIDI in came faster than the program could take it: %lld bytes "
               "dropped (at most %zu bytes wait for the program)\n",
               dropped, kInputMax);
}

uint8_t ReadData() {
  std::lock_guard lock(gLink.mutex);
  if (gLink.answersDue > 0 && gLink.aheadOfAnswer == 0) {
    --gLink.answersDue;
    return kMpuAcknowledge;
  }
  uint8_t byte;
  if (!TakeByte(gLink.input, byte)) {
    TellDroppedInput();
    return kMpuIdleData;
  }
  if (gLink.aheadOfAnswer > 0) --gLink.aheadOfAnswer;
  if (!gLink.InputWaiting()) TellDroppedInput();
  return byte;
}

void WriteData(uint8_t byte) {
  std::lock_guard lock(gLink.mutex);
  const Clock::time_point now = Clock::now();
  if (MpuUartWrite(gLink.front, byte, SendMessage, nullptr))
    gLink.wireFree = std::max(gLink.wireFree, now) + kOutputByteTime;
}

void WriteCommand(uint8_t command) {
  {
    std::lock_guard lock(gLink.mutex);
    const bool answered = MpuUartCommand(gLink.front, command);
    // Counted before bytes may come in: those that come now follow the answer.
    if (answered && gLink.answersDue++ == 0) gLink.aheadOfAnswer = ByteQueueSize(gLink.input);
    gLink.NoteUartMode();
    if (!answered) return;
  }
  HostWake();
}

bool InputPending() {
  std::lock_guard lock(gLink.mutex);
  return gLink.InputWaiting();
}

// Blocks on the semaphore the port's thread posts when bytes go into an
// empty queue while this waits (posts left from an earlier wait only end
// this one early).
void AwaitInput(int microseconds) {
  while (gLink.awaited.try_acquire()) {
  }
  gLink.awaiting = true;
  if (!InputPending()) gLink.awaited.try_acquire_for(std::chrono::microseconds(microseconds));
  gLink.awaiting = false;
}

void Await(uint8_t mask, int microseconds) {
  if (!(mask & kMpuStatusOutputBusy)) {
    AwaitInput(microseconds);
    return;
  }
  Clock::time_point free;
  {
    std::lock_guard lock(gLink.mutex);
    free = std::min(OutputFreeAt(), Clock::now() + std::chrono::microseconds(microseconds));
  }
  std::this_thread::sleep_until(free);
}

}  // namespace

const MpuPortBackend kRtMidiPort = {"midi ports", ReadStatus,   ReadData, WriteData,
                                    WriteCommand, InputPending, Await};

int ListMidiPorts() {
  const RtMidi::Api api = ChooseMidiApi();
  if (api == RtMidi::UNSPECIFIED) {
    std::fprintf(stderr, "tavrel: no MIDI system answers (%s)\n", kMidiSystemsTried);
    return 1;
  }
  try {
    RtMidiIn in(api, "Tavrel list");
    RtMidiOut out(api, "Tavrel list");
    std::printf("MIDI system: %s\n", RtMidi::getApiDisplayName(api).c_str());
    std::printf("Ports to take MIDI in from (--midi-in):\n");
    for (const std::string& name : PortNames(in)) std::printf("  %s\n", name.c_str());
    std::printf("Ports to send MIDI out to (--midi-out):\n");
    for (const std::string& name : PortNames(out)) std::printf("  %s\n", name.c_str());
  } catch (const RtMidiError& error) {
    std::fprintf(stderr, "tavrel: MIDI: %s\n", error.what());
    return 1;
  }
  return 0;
}

namespace {

void NoteJackServerGone() {
  gLink.serverGone = true;  // the client is gone with the server: never closed
  gLink.waker.RequestLook();
}

void NoteJackPortsChanged() {
  gLink.graphChanged = true;
  gLink.waker.RequestLook();
}

void WatchOurJackServer() {
  gLink.serverGone = false;
  WatchJackServer(NoteJackServerGone, NoteJackPortsChanged);
}

bool OpenLink(const MidiPortChoice& choice, bool keepFront, bool quiet = false);

// Opens the choice again after its server or a port came back; while that
// fails the interface stays lost.
void ReopenLink() {
  const MidiPortChoice choice = gLink.choice;
  const bool opened = OpenLink(choice, true, true);
  std::lock_guard lock(gLink.mutex);
  gLink.lost = !opened;
}

// How often a lost server or port is looked for again.
constexpr auto kRecheckTime = std::chrono::milliseconds(200);

// The host's port timer, on the program's thread: set when a port or the
// server came or went, and again every kRecheckTime while something is lost.
// A look runs at most that often. Opening the ports again (a probe of the
// server, a wait for the connections to settle) happens here, never inside a
// port operation.
void LookAtJackPorts() {
  if (!gLink.chosen || gLink.api != RtMidi::UNIX_JACK) return;
  if (!gLink.serverGone && !gLink.graphChanged && !gLink.portGone && !gLink.lost &&
      !gLink.lookAgain)
    return;
  const Clock::time_point now = Clock::now();
  if (now < gLink.nextCheck) {
    HostSetTimer(kTimerMidiPorts, gLink.nextCheck, LookAtJackPorts);
    return;
  }
  gLink.nextCheck = now + kRecheckTime;
  if (gLink.serverGone || gLink.lost) {
    if (JackServerAnswers()) ReopenLink();
  } else {
    gLink.lookAgain = gLink.graphChanged;
    gLink.graphChanged = false;
    const bool there = JackPortExists(gLink.inPort) && JackPortExists(gLink.outPort);
    if (there && gLink.portGone) {
      ReopenLink();  // connected again by name
    } else if (!there) {
      std::lock_guard lock(gLink.mutex);
      gLink.portGone = true;
    }
  }
  if (gLink.serverGone || gLink.portGone || gLink.lost || gLink.lookAgain)
    HostSetTimer(kTimerMidiPorts, gLink.nextCheck, LookAtJackPorts);
}

bool OpenLink(const MidiPortChoice& choice, bool keepFront, bool quiet) {
  const MidiPortChoice wanted = choice;  // choice may be the link's own, which Close keeps
  gLink.Close();
  const RtMidi::Api api = ChooseMidiApi();
  const bool wantIn = !choice.inName.empty() || choice.ownPorts;
  const bool wantOut = !choice.outName.empty() || choice.ownPorts;
  if (api == RtMidi::UNSPECIFIED) {
    std::string named;
    if (!choice.inName.empty()) named += " \"" + choice.inName + "\"";
    if (!choice.outName.empty()) named += " \"" + choice.outName + "\"";
    std::fprintf(stderr,
                 "tavrel: no MIDI system answers (%s), so no MIDI port%s can be opened; the "
                 "ports are: none\n",
                 kMidiSystemsTried, named.c_str());
    return false;
  }
  try {
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
    std::string inPort, outPort;
    if (wantIn) {
      in = std::make_unique<RtMidiIn>(api, kOwnInClient);
      in->setErrorCallback(ReportError);
      in->ignoreTypes(false, false, false);  // keep SysEx, clock and active sensing
      in->setCallback(Receive);
      if (!choice.inName.empty()) {
        if (!OpenNamed(*in, choice.inName, "in", inPort, quiet)) return false;
      } else {
        in->openVirtualPort(kOwnPortName);
      }
    }
    if (wantOut) {
      out = std::make_unique<RtMidiOut>(api, kOwnOutClient);
      out->setErrorCallback(ReportError);
      if (!choice.outName.empty()) {
        if (!OpenNamed(*out, choice.outName, "out", outPort, quiet)) return false;
      } else {
        out->openVirtualPort(kOwnPortName);
      }
    }
    {
      std::lock_guard lock(gLink.mutex);
      gLink.dropped += gLink.ThrowAwayInput();  // from the ports closed
      if (!keepFront) ResetMpuUart(gLink.front);
      gLink.NoteUartMode();
      gLink.wireFree = {};
    }
    if (api == RtMidi::UNIX_JACK && (!choice.inName.empty() || !choice.outName.empty()))
      LetJackConnectionsSettle();
    if (api == RtMidi::UNIX_JACK) WatchOurJackServer();
    gLink.waker.Start();
    gLink.in = std::move(in);
    gLink.out = std::move(out);
    gLink.choice = wanted;
    gLink.inPort = inPort;
    gLink.outPort = outPort;
    gLink.api = api;
    gLink.isOpen = true;
    gLink.chosen = true;
  } catch (const RtMidiError& error) {
    std::fprintf(stderr, "tavrel: MIDI: %s\n", error.what());
    return false;
  }
  return true;
}

}  // namespace

bool OpenMidiPorts(const MidiPortChoice& choice) {
  if (!OpenLink(choice, false)) return false;
  SetMpuPort(&kRtMidiPort);
  return true;
}

namespace {

// One side set to none while the other stays as it was chosen: that side's
// port is let go, and nothing else is asked of the MIDI system (its server
// may be gone). The side kept is not opened again; if it is lost, the port
// timer goes on looking for it.
bool DropOneSide(const MidiPortChoice& choice) {
  const MidiPortChoice& before = gLink.choice;
  if (!gLink.chosen || choice.ownPorts || before.ownPorts) return false;
  const bool dropIn = choice.inName.empty() && !before.inName.empty() &&
                      choice.outName == before.outName && !before.outName.empty();
  const bool dropOut = choice.outName.empty() && !before.outName.empty() &&
                       choice.inName == before.inName && !before.inName.empty();
  if (!dropIn && !dropOut) return false;
  if (dropIn) gLink.LetGo(gLink.in);
  if (dropOut) gLink.LetGo(gLink.out);
  {
    std::lock_guard lock(gLink.mutex);
    if (dropIn) gLink.ThrowAwayInput();
  }
  gLink.choice = choice;
  (dropIn ? gLink.inPort : gLink.outPort).clear();
  return true;
}

}  // namespace

bool SwitchMidiPorts(const MidiPortChoice& choice) {
  if (DropOneSide(choice)) return true;
  const MidiPortChoice before = gLink.choice;
  const bool wasOpen = gLink.isOpen;
  if (OpenLink(choice, true)) {
    std::lock_guard lock(gLink.mutex);
    gLink.lost = false;
    return true;
  }
  if (wasOpen) {
    const bool reopened = OpenLink(before, true);
    {
      std::lock_guard lock(gLink.mutex);
      gLink.lost = !reopened;
    }
    if (!reopened) HostSetTimer(kTimerMidiPorts, HostClock::now() + kRecheckTime, LookAtJackPorts);
  }
  return false;
}

bool ListMidiPortNames(std::vector<std::string>& ins, std::vector<std::string>& outs) {
  if (gLink.serverGone) return false;  // a client of a dead server is never made
  const RtMidi::Api api = gLink.isOpen ? gLink.api : ChooseMidiApi();
  if (api == RtMidi::UNSPECIFIED) return false;
  try {
    RtMidiIn in(api, "Tavrel list");
    RtMidiOut out(api, "Tavrel list");
    for (const std::string& name : PortNames(in))
      if (!IsOwnPort(name)) ins.push_back(name);
    for (const std::string& name : PortNames(out))
      if (!IsOwnPort(name)) outs.push_back(name);
  } catch (const RtMidiError& error) {
    std::fprintf(stderr, "tavrel: MIDI: %s\n", error.what());
    return false;
  }
  return true;
}

void CloseMidiPorts() {
  HostCancelTimer(kTimerMidiPorts);
  gLink.Close();
  {
    std::lock_guard lock(gLink.mutex);
    gLink.chosen = false;
    gLink.lost = false;
  }
  gLink.ThrowAwayWhatIsHeld();
  gLink.TellDroppedInAll();
}
