#pragma once
// Measures of rendered sound shared by the tests and the benchmarks: an FFT,
// decibels, a note's pitch and a high-pass that keeps what clicks.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

// In place, radix 2: a's size is a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
  const int n = static_cast<int>(a.size());
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (int len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / len);
    for (int i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (int k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// An amplitude ratio in decibels, -240 dB for silence.
inline double Db(double ratio) {
  return 20 * std::log10(std::max(ratio, 1e-12));
}

// The pitch from the upward zero crossings in [from, to), each placed between
// its samples by linear interpolation; 0 with fewer than two.
inline double UpwardCrossingHz(const std::vector<float>& x, int from, int to, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (int i = from + 1; i < to; ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

inline double NoteHz(int note) {
  return 440.0 * std::exp2((note - 69) / 12.0);
}

// An eighth-order Butterworth high-pass at 3 kHz: four biquads.
inline std::vector<float> AboveThreeKHz(const std::vector<float>& x, int sampleRate) {
  const double qs[] = {0.50980, 0.60134, 0.89998, 2.56292};
  std::vector<double> y(x.begin(), x.end());
  const double w = 2 * std::numbers::pi * 3000 / sampleRate;
  for (const double q : qs) {
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0;
    const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& s : y) {
      const double out = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = s, y2 = y1, y1 = out, s = out;
    }
  }
  return std::vector<float>(y.begin(), y.end());
}
