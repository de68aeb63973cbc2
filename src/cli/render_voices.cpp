/*
 * Turns the voices of one file into WAV files, one per voice. Reading comes first and fills a list
 * of named voices; the rendering loop then takes that list in order, with one engine and one frame
 * buffer shared by every voice. File names are built from the voice's place in the list and its
 * cleaned name. The first failure ends the run with its exit status, and WAV files finished before
 * it stay.
 */
#include "cli/render_voices.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/voice_bank.h"
#include "files/bank_records.h"
#include "files/voice_bytes.h"
#include "instrument/fm_engine.h"
#include "platform/file_services.h"
#include "platform/wav_file.h"

namespace {

constexpr char kMessageName[] = "Voice";  // single-voice messages carry no name

// Written whole or not at all: the file appears only once every byte is on
// disk, and a failure leaves nothing of it behind.
bool WriteVoice(FmEngine& engine, const VoiceData& voice, const RenderRequest& r,
                std::vector<float>& frames, const std::string& path, std::string* reason) {
  // The buffer's room is passed in frames, not floats, hence the division by the channels; count
  // is how much of it gets encoded.
  const int count = FmRenderNote(engine, kWavSampleRate, voice.bytes, r.note, r.seconds,
                                 frames.data(), static_cast<int>(frames.size() / kWavChannels));
  const std::vector<uint8_t> wav = EncodeWav(frames.data(), count);
  ByteFileHandle file = CreateByteFile(DiskPath{path}, reason);
  if (!file) return false;
  // The single writes are not checked here: success or failure is what FinishByteFile returns.
  for (const uint8_t byte : wav) WriteByteToFile(file.get(), byte);
  return FinishByteFile(std::move(file), false, reason);
}

// Only ASCII passes, so each byte of a multi-byte character becomes its own "_".
bool IsSafe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '+' || c == '.' || c == ',' || c == '(' || c == ')' || c == '!' ||
         c == '#' || c == '&' || c == '=' || c == '\'' || c == '[' || c == ']';
}

}  // namespace

std::string RenderFileName(int slot, std::string_view name) {
  std::string safe;
  // Slot 3 named " A/B. " becomes " A_B. ", loses its last space and dot, then its leading space,
  // and gives "03 A_B.wav". A name with nothing left gives "03.wav".
  for (const char c : name) safe += IsSafe(static_cast<unsigned char>(c)) ? c : '_';
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  size_t lead = 0;
  while (lead < safe.size() && safe[lead] == ' ') ++lead;
  safe.erase(0, lead);
  char number[16];
  std::snprintf(number, sizeof number, "%02d", slot);
  return safe.empty() ? std::string(number) + ".wav" : std::string(number) + " " + safe + ".wav";
}

int ReadVoicesOfFile(const std::string& path, std::vector<NamedVoice>& voices, size_t* leftOut) {
  std::vector<uint8_t> bytes;
  const WholeRead got = ReadWholeFile(DiskPath{path}, SIZE_MAX, bytes);  // any size, read whole
  if (got != WholeRead::Read) {
    std::fprintf(stderr, "tavrel: cannot read %s\n", path.c_str());
    return kRenderCannotRead;
  }
  const FileVoices found = ReadVoicesOfBytes(bytes.data(), bytes.size(), HasBankFileSuffix(path));
  // Cleared only after a successful read: when the file cannot be read, the caller's list and
  // leftOut keep what they held.
  voices.clear();
  for (const FileVoice& v : found.voices)
    voices.push_back(
        {found.kind == VoiceFileKind::Bank ? std::string(v.name.View()) : kMessageName, v.data});
  if (leftOut) *leftOut = found.leftOut;
  if (voices.empty()) {
    std::fprintf(stderr, "tavrel: %s holds no voice\n", path.c_str());
    return kRenderNoVoice;
  }
  return kRenderDone;
}

int RenderVoiceFiles(const RenderRequest& request) {
  std::vector<NamedVoice> voices;
  size_t leftOut = 0;
  // Read before the directory is made, so a file without voices leaves no new directory behind.
  if (const int status = ReadVoicesOfFile(request.file, voices, &leftOut); status != kRenderDone)
    return status;
  std::string reason;
  if (!MakeDirectoriesWithUmask(DiskPath{request.outDir}, &reason)) {
    std::fprintf(stderr, "tavrel: cannot create the directory %s\n", reason.c_str());
    return kRenderCannotWrite;
  }
  FmEngineHandle engine = MakeFmEngine();
  // Room for the longest render, so the same buffer serves every voice without growing.
  std::vector<float> frames(static_cast<size_t>(FmRenderMaxFrames(kWavSampleRate)) * kWavChannels);
  std::string dir = request.outDir;
  // An empty directory stays empty, since a "/" alone would point at the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (size_t i = 0; i < voices.size(); ++i) {
    // The number keeps voices of the same name from overwriting each other.
    const std::string path = dir + RenderFileName(static_cast<int>(i + 1), voices[i].name);
    if (!WriteVoice(*engine, voices[i].data, request, frames, path, &reason)) {
      std::fprintf(stderr, "tavrel: cannot write %s: %s\n", path.c_str(), reason.c_str());
      return kRenderCannotWrite;
    }
  }
  // A notice, not a failure: the status stays kRenderDone. With 16 voices read and 4 left out it
  // speaks of 20.
  if (leftOut > 0)
    std::fprintf(stderr, "tavrel: %s holds %zu voices; a bank takes %d, %zu were left out\n",
                 request.file.c_str(), voices.size() + leftOut, kSlotCount, leftOut);
  return kRenderDone;
}
