#pragma once
// --render: every voice of a bank file (as many as Open loads into a bank) or
// a SysEx file rendered by the built-in instrument's engine into a WAV file
// of its own, with no window. Each file is written whole or not at all.
#include <string>
#include <string_view>
#include <vector>

#include "core/voice_bank.h"

struct RenderRequest {
  std::string file;    // a bank file ("*.480") or a file of single-voice messages
  std::string outDir;  // made, with its parents, when missing
  int note = 60;
  double seconds = 2;  // held, then the release; the whole file is cut at 10 s
};

// Exit statuses, after one line on standard error for each failure.
constexpr int kRenderDone = 0;
constexpr int kRenderNoVoice = 65;      // the file holds no voice
constexpr int kRenderCannotRead = 66;   // the file cannot be read
constexpr int kRenderCannotWrite = 73;  // outDir or a WAV file in it cannot be made

int RenderVoiceFiles(const RenderRequest& request);

// "01 Electric Piano.wav": the slot, two digits at least, and the name with
// every character a file name should not hold made "_".
std::string RenderFileName(int slot, std::string_view name);

// The voices of a bank file ("*.480", the 16 Open loads; leftOut: how many
// more whole records it holds) or a file of single-voice messages (named
// "Voice"), as --render reads them. kRenderDone, or kRenderCannotRead or
// kRenderNoVoice after a line on standard error.
struct NamedVoice {
  std::string name;
  VoiceData data;
};
int ReadVoicesOfFile(const std::string& path, std::vector<NamedVoice>& voices,
                     size_t* leftOut = nullptr);
