// WAV files through the library's virtual file, the same on every system; the
// file on disk under it is the system's (wav_disk.h).
#include "platform/wav_file.h"

#include <cstring>

#include "platform/wav_disk.h"

// Where the library's bytes go: a file or memory. After a failed write
// the file may not grow any more; the header, at its start, is still written.
struct WavSink {
  WavDisk* disk = nullptr;  // null: memory
  std::vector<uint8_t> memory;
  sf_count_t at = 0;
  sf_count_t length = 0;
  sf_count_t dataStart = 0;  // the length once the header was first written
  bool failed = false;
  std::string error;
};

namespace {

// Two bytes per sample, which must match the SF_FORMAT_PCM_16 that OpenSink asks for.
constexpr sf_count_t kFrameBytes = kWavChannels * 2;

SNDFILE* Handle(const WavFile& file) {
  return static_cast<SNDFILE*>(file.handle);
}

void SetReason(std::string* reason, const char* path, const char* why) {
  if (reason) *reason = std::string(path) + ": " + why;
}

// The end of the last whole frame in the file.
sf_count_t WholeFrameEnd(const WavSink& sink) {
  if (sink.length <= sink.dataStart) return sink.length;
  // The division drops a partial frame: with 4-byte frames, dataStart 44 and length 1051, 1007 / 4
  // * 4 is 1004 and the end is 1048.
  return sink.dataStart + (sink.length - sink.dataStart) / kFrameBytes * kFrameBytes;
}

WavSink& Sink(void* user) {
  return *static_cast<WavSink*>(user);
}

sf_count_t SinkLength(void* user) {
  const WavSink& sink = Sink(user);
  // After a failure the library is told only of whole frames, so the header it writes does not
  // count a torn one.
  return sink.failed ? WholeFrameEnd(sink) : sink.length;
}

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  WavSink& sink = Sink(user);
  const sf_count_t base = whence == SEEK_CUR ? sink.at : whence == SEEK_END ? SinkLength(user) : 0;
  // A seek before the start is refused and leaves the position alone; one past the end is allowed.
  if (base + offset < 0) return -1;
  sink.at = base + offset;
  return sink.at;
}

sf_count_t SinkRead(void* to, sf_count_t count, void* user) {
  WavSink& sink = Sink(user);
  const sf_count_t end = SinkLength(user);
  if (sink.at >= end) return 0;
  if (count > end - sink.at) count = end - sink.at;
  if (!sink.disk)
    std::memcpy(to, sink.memory.data() + sink.at, static_cast<size_t>(count));
  else
    count = ReadWavDisk(*sink.disk, to, count, sink.at);
  sink.at += count;
  return count;
}

sf_count_t SinkWrite(const void* from, sf_count_t count, void* user) {
  WavSink& sink = Sink(user);
  // Once failed, only writes within the whole frames pass: the header can be rewritten, but no
  // more samples are added.
  if (sink.failed && sink.at + count > WholeFrameEnd(sink)) return 0;
  sf_count_t written = 0;
  if (!sink.disk) {
    // Grows only, because a header rewrite at the start must not cut off the samples behind it.
    if (sink.memory.size() < static_cast<size_t>(sink.at + count))
      sink.memory.resize(static_cast<size_t>(sink.at + count));
    std::memcpy(sink.memory.data() + sink.at, from, static_cast<size_t>(count));
    written = count;
  } else {
    const auto* bytes = static_cast<const char*>(from);
    // The disk may take fewer bytes than asked, so the rest is offered again. On failure the bytes
    // that did get through still count in the position and length.
    while (written < count) {
      const sf_count_t n =
          WriteWavDisk(*sink.disk, bytes + written, count - written, sink.at + written, sink.error);
      if (n == 0) {
        sink.failed = true;
        break;
      }
      written += n;
    }
  }
  sink.at += written;
  if (sink.at > sink.length) sink.length = sink.at;
  return written;
}

sf_count_t SinkTell(void* user) {
  return Sink(user).at;
}

// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO kSinkIo = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};

SNDFILE* OpenSink(WavSink& sink) {
  SF_INFO info = {};
  info.samplerate = kWavSampleRate;
  info.channels = kWavChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sound = sf_open_virtual(&kSinkIo, SFM_WRITE, &info, &sink);
  if (!sound) return nullptr;
  // Without clipping, a sample past full scale wraps to the other sign.
  sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Must be taken before any samples are written, as frame counts and truncation are measured from
  // here.
  sink.dataStart = sink.length;
  return sound;
}

}  // namespace

bool WavCreate(WavFile& file, const char* path, std::string* reason) {
  WavClose(file);
  // On the heap because the library keeps this pointer and calls back through it until sf_close.
  auto* sink = new WavSink;
  sink->disk = CreateWavDisk(path, reason);
  if (!sink->disk) {
    delete sink;
    return false;
  }
  SNDFILE* sound = OpenSink(*sink);
  // A disk write can fail while the library still returns a handle, so both are checked. The
  // handle is closed before the disk file is discarded, since closing may still call into the
  // sink.
  if (!sound || sink->failed) {
    if (reason) *reason = sink->failed ? sink->error : sf_strerror(nullptr);
    if (sound) sf_close(sound);
    DiscardWavDisk(sink->disk, path);
    delete sink;
    return false;
  }
  // A kill between appends leaves a file whose header counts what it holds.
  sf_command(sound, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  file = WavFile{};
  file.handle = sound;
  file.sink = sink;
  return true;
}

bool WavAppend(WavFile& file, const float* stereoInterleaved, int frames) {
  if (!file.handle || frames < 0 || file.failed) return false;
  const sf_count_t written = sf_writef_float(Handle(file), stereoInterleaved, frames);
  WavSink& sink = *file.sink;
  if (!sink.failed) {
    file.frames += written;
    return written == frames;
  }
  // The file ends at its last whole frame, and the header says so.
  if (sink.disk && TruncateWavDisk(*sink.disk, WholeFrameEnd(sink)))
    sink.length = WholeFrameEnd(sink);
  sf_command(Handle(file), SFC_UPDATE_HEADER_NOW, nullptr, 0);
  // Counted from the file, not from written, as part of this call's samples may have reached the
  // disk: (1048 - 44) / 4 is 251 frames.
  file.frames = (WholeFrameEnd(sink) - sink.dataStart) / kFrameBytes;
  file.failed = true;
  file.failure = sink.error;
  return false;
}

void WavClose(WavFile& file) {
  if (!file.handle) return;
  // The library writes its last header through the sink here, so the disk file and the sink must
  // outlive this call. The frame count and failure text stay in file for the caller.
  sf_close(Handle(file));
  file.handle = nullptr;
  if (file.sink->disk) CloseWavDisk(file.sink->disk);
  delete file.sink;
  file.sink = nullptr;
}

std::vector<uint8_t> EncodeWav(const float* stereoInterleaved, int frames) {
  WavSink sink;
  SNDFILE* sound = OpenSink(sink);
  if (!sound) return {};
  sf_writef_float(sound, stereoInterleaved, frames);
  // Closing completes the header in memory, so the bytes are taken only afterwards.
  sf_close(sound);
  return std::move(sink.memory);
}

bool WavRead(const char* path, WavSound& sound, std::string* reason) {
  sound = WavSound{};
  SF_INFO info = {};
  SNDFILE* file = OpenWavForReading(path, &info);
  if (!file) {
    SetReason(reason, path, sf_strerror(nullptr));
    return false;
  }
  sound.sampleRate = info.samplerate;
  sound.channels = info.channels;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
      sound.bitsPerSample = 8;
      break;
    case SF_FORMAT_PCM_16:
      sound.bitsPerSample = 16;
      break;
    case SF_FORMAT_PCM_24:
      sound.bitsPerSample = 24;
      break;
    case SF_FORMAT_PCM_32:
      sound.bitsPerSample = 32;
      break;
    default:
      // Other encodings, such as float, report 0 bits, yet their samples are read all the same.
      sound.bitsPerSample = 0;
      break;
  }
  sound.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t read = sf_readf_float(file, sound.samples.data(), info.frames);
  sf_close(file);
  // Both counts are in frames, not samples. On a short read the sound keeps its full size, so the
  // caller must go by the result.
  if (read != info.frames) {
    SetReason(reason, path, "shorter than its header says");
    return false;
  }
  return true;
}
