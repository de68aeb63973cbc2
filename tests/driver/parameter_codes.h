#pragma once
// The voice editor's ZoneCode of each parameter's first control: the
// modulator's for operator fields (the carrier's is 16 on, or 12 on from the
// envelope's codes). Tests set voices through the editor's own map with them.
enum ParameterCode : int {
  kFreq = 1,
  kForm = 3,
  kDetune = 5,
  kCoarse = 7,
  kAmpmod = 8,
  kLo = 9,
  kHi = 11,
  kKeyRate = 13,
  kLevel = 15,
  kAr = 43,
  kD1l = 45,
  kD1r = 47,
  kD2r = 49,
  kRr = 51,
  kSrr = 53,
  kDelayCode = 33,
  kGlobalLevelCode = 35,
  kVibratoCode = 37,
  kTremoloCode = 38,
  kSustainCode = 40,
  kFeedbackCode = 41,
};
