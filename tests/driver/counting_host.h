#pragma once
// The headless host with every pass of the idle wait counted (each pass
// presents the screen once): a wait that spins shows as passes by the
// hundred thousand where one that sleeps makes a handful.
#include <atomic>

#include "platform/headless/headless.h"
#include "platform/host.h"

inline std::atomic<long> gWaitPasses{0};

inline const HostBackend& CountingHost() {
  static const HostBackend host = [] {
    HostBackend h = kHeadlessHost;
    h.name = "counting";
    h.present = [] {
      ++gWaitPasses;
      kHeadlessHost.present();
    };
    return h;
  }();
  return host;
}
