/*
 * Turns raw catalogue columns into voices and sound features, checking sizes before anything is
 * written to the result.
 */
#include "library/library_index.h"

#include <cstring>

namespace {

constexpr int64_t kSlotMax = 65535;

}  // namespace

bool DecodeVoiceRow(int64_t slot, const void* name, int nameBytes, const void* data, int dataBytes,
                    LibraryVoice& voice) {
  // A null name is accepted only with length 0. The voice's file is not set here and stays the
  // caller's to fill.
  if (slot < 1 || slot > kSlotMax || nameBytes < 0 || nameBytes > kVoiceNameMax ||
      dataBytes != kVoiceBytes || (nameBytes > 0 && !name) || !data)
    return false;
  voice.slot = static_cast<uint16_t>(slot);
  voice.name.Assign({static_cast<const char*>(name), static_cast<size_t>(nameBytes)});
  std::memcpy(voice.data.bytes, data, kVoiceBytes);
  // Both are worked out from the data just copied, so they cannot disagree with it.
  voice.fingerprint = FingerprintVoice(voice.data);
  voice.sounding = SoundingFields(voice.data);
  voice.features = kNoFeatures;
  return true;
}

bool DecodeFeatureRow(const void* bytes, int size, SoundFeatures& features) {
  if (size != kFeatureBytes || !bytes) return false;
  std::memcpy(features.bytes, bytes, kFeatureBytes);
  return true;
}
