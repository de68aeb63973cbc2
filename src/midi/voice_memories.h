#pragma once
// The synthesizer's voice memories and the programs that play them: a voice
// message fills memory 0 to 4, and program 100 + n plays memory n. The
// program plays memory n on MIDI channel n + 1.
constexpr int kVoiceMemoryCount = 5;
constexpr int kFirstMemoryProgram = 100;
constexpr int kNoMemory = -1;  // a program that plays no memory

constexpr int ProgramOfMemory(int memory) {
  return kFirstMemoryProgram + memory;
}

// The memory a program plays; kNoMemory for any other program.
constexpr int MemoryOfProgram(int program) {
  const int memory = program - kFirstMemoryProgram;
  return memory >= 0 && memory < kVoiceMemoryCount ? memory : kNoMemory;
}

// The channel (0 to 15, as a status byte's low bits) the program plays a
// memory on.
constexpr int ChannelOfMemory(int memory) {
  return memory;
}

// The memory an audition plays.
constexpr int kAuditionMemory = 0;
