#pragma once
// What the plug-in's JACK tests listen with: a JACK client with one audio
// input that keeps what comes in, the pitch of what it heard, and the plug-in
// started under jalv with a keyboard and these ears connected.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/sound_measures.h"
#include "platform/rtmidi_jack.h"
#include "plugin/plugin_uris.h"

// A JACK client with one audio input that keeps what comes in.
class Ears {
 public:
  bool Open() {
    client_ = jack_client_open("plugin_ears", JackNoStartServer, nullptr);
    if (!client_) return false;
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    samples_.assign(static_cast<size_t>(jack_get_sample_rate(client_)) * 4, 0.0f);
    jack_set_process_callback(client_, Process, this);
    return port_ && jack_activate(client_) == 0;
  }
  ~Ears() {
    if (client_) jack_client_close(client_);
  }
  std::string Name() const { return std::string("plugin_ears:in"); }
  void Clear() { count_ = 0; }
  // Waits until frames came in; a copy of them.
  std::vector<float> Wait(size_t frames) {
    for (int i = 0; i < 500 && count_.load() < frames; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const size_t n = std::min(count_.load(), frames);
    return {samples_.begin(), samples_.begin() + static_cast<long>(n)};
  }
  int Rate() const { return static_cast<int>(jack_get_sample_rate(client_)); }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    Ears& e = *static_cast<Ears*>(self);
    const auto* in = static_cast<const float*>(jack_port_get_buffer(e.port_, frames));
    size_t at = e.count_.load();
    for (jack_nframes_t i = 0; i < frames && at < e.samples_.size(); ++i) e.samples_[at++] = in[i];
    e.count_.store(at);
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::vector<float> samples_;
  std::atomic<size_t> count_{0};
};

// Rising zero crossings, placed between samples by linear interpolation,
// from the first to the last.
inline double PitchHz(const std::vector<float>& s, int rate) {
  return UpwardCrossingHz(s, 0, static_cast<int>(s.size()), rate);
}

// jack_connect, again for a while: a client's ports show before it is
// active, and connecting them fails until it is.
template <typename Peer>
bool ConnectSoon(Peer& peer, const std::string& from, const std::string& to) {
  for (int i = 0; i < 500; ++i) {
    if (peer.Connect(from, to)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

constexpr char kJalvName[] = "tavrel-plugin";

// Why the plug-in cannot be heard under jalv here, or nullptr.
inline const char* JalvUnavailable() {
  if (!JackServer::Installed()) return "jackd is not installed";
  if (std::system("command -v jalv >/dev/null") != 0) return "jalv is not installed";
#ifdef __SANITIZE_ADDRESS__
  // The sanitized module needs its runtime loaded first; the lilv host tests
  // run it under the sanitizers.
  return "jalv cannot load a sanitized module";
#endif
  return nullptr;
}

// The plug-in under jalv, keyboard's output into its control port and its left
// output into ears; a message on failure, empty when all is connected.
inline std::string StartJalvHeard(ProgramProcess& jalv, JackPeer& keyboard, Ears& ears) {
  setenv("LV2_PATH", TAVREL_LV2_DIR, 1);
  if (!jalv.Start({"jalv", "-i", "-x", "-n", kJalvName, kPluginUri})) return "jalv did not start";
  const std::string control = std::string(kJalvName) + ":control";
  const std::string left = std::string(kJalvName) + ":out_left";
  if (!keyboard.WaitForPort(control)) return "no control port: " + jalv.Errors();
  if (!keyboard.WaitForPort(left)) return "no output port: " + jalv.Errors();
  if (!ConnectSoon(keyboard, keyboard.OutName(), control)) return "keyboard not connected";
  if (!ConnectSoon(keyboard, left, ears.Name())) return "ears not connected";
  return "";
}
