#include "cli/render_voices.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/voice_bank.h"
#include "files/bank_records.h"
#include "instrument/fm_engine.h"
#include "midi/voice_dump_codec.h"
#include "platform/file_services.h"
#include "platform/wav_file.h"

namespace {

constexpr char kMessageName[] = "Voice";  // single-voice messages carry no name

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  ByteFileHandle file = OpenByteFile(DiskPath{path});
  if (!file) return false;
  while (!ByteFileAtEnd(file.get())) bytes.push_back(ReadByteFromFile(file.get()));
  return !ByteFileReadFailed(file.get());
}

// The voices Open would load into a bank, and how many whole records of the
// file are left out.
std::vector<NamedVoice> BankVoices(const std::vector<uint8_t>& bytes, size_t& leftOut) {
  BankRecords records;
  ParseBankRecords(bytes.data(), bytes.size(), records);
  const int loaded = records.count < kSlotCount ? records.count : kSlotCount;
  std::vector<NamedVoice> voices;
  for (int s = 0; s < loaded; ++s) {
    const VoiceSlot& slot = records.slots[s];
    voices.push_back({std::string(slot.name.View()), slot.data});
  }
  leftOut = bytes.size() / kBankRecordBytes - static_cast<size_t>(loaded);
  return voices;
}

std::vector<NamedVoice> MessageVoices(const std::vector<uint8_t>& bytes) {
  std::vector<NamedVoice> voices;
  for (const VoiceData& voice : FindVoiceDumps(bytes.data(), bytes.size()))
    voices.push_back({kMessageName, voice});
  return voices;
}

// Written whole or not at all: the file appears only once every byte is on
// disk, and a failure leaves nothing of it behind.
bool WriteVoice(FmEngine& engine, const VoiceData& voice, const RenderRequest& r,
                std::vector<float>& frames, const std::string& path, std::string* reason) {
  const int count = FmRenderNote(engine, kWavSampleRate, voice.bytes, r.note, r.seconds,
                                 frames.data(), static_cast<int>(frames.size() / kWavChannels));
  const std::vector<uint8_t> wav = EncodeWav(frames.data(), count);
  ByteFileHandle file = CreateByteFile(DiskPath{path}, reason);
  if (!file) return false;
  for (const uint8_t byte : wav) WriteByteToFile(file.get(), byte);
  return FinishByteFile(std::move(file), false, reason);
}

bool IsSafe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '+' || c == '.' || c == ',' || c == '(' || c == ')' || c == '!' ||
         c == '#' || c == '&' || c == '=' || c == '\'' || c == '[' || c == ']';
}

}  // namespace

std::string RenderFileName(int slot, std::string_view name) {
  std::string safe;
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
  if (!ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "tavrel: cannot read %s\n", path.c_str());
    return kRenderCannotRead;
  }
  size_t left = 0;
  voices = HasBankFileSuffix(path) ? BankVoices(bytes, left) : MessageVoices(bytes);
  if (leftOut) *leftOut = left;
  if (voices.empty()) {
    std::fprintf(stderr, "tavrel: %s holds no voice\n", path.c_str());
    return kRenderNoVoice;
  }
  return kRenderDone;
}

int RenderVoiceFiles(const RenderRequest& request) {
  std::vector<NamedVoice> voices;
  size_t leftOut = 0;
  if (const int status = ReadVoicesOfFile(request.file, voices, &leftOut); status != kRenderDone)
    return status;
  std::string reason;
  if (!MakeDirectoriesWithUmask(DiskPath{request.outDir}, &reason)) {
    std::fprintf(stderr, "tavrel: cannot create the directory %s\n", reason.c_str());
    return kRenderCannotWrite;
  }
  auto engine = std::make_unique<FmEngine>();
  std::vector<float> frames(static_cast<size_t>(FmRenderMaxFrames(kWavSampleRate)) * kWavChannels);
  std::string dir = request.outDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (size_t i = 0; i < voices.size(); ++i) {
    const std::string path = dir + RenderFileName(static_cast<int>(i + 1), voices[i].name);
    if (!WriteVoice(*engine, voices[i].data, request, frames, path, &reason)) {
      std::fprintf(stderr, "tavrel: cannot write %s: %s\n", path.c_str(), reason.c_str());
      return kRenderCannotWrite;
    }
  }
  if (leftOut > 0)
    std::fprintf(stderr, "tavrel: %s holds %zu voices; a bank takes %d, %zu were left out\n",
                 request.file.c_str(), voices.size() + leftOut, kSlotCount, leftOut);
  return kRenderDone;
}
