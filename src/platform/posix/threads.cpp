// Threads on POSIX: names through pthread, the audio thread under SCHED_RR.
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

namespace {

constexpr int kAudioThreadPriority = 10;  // within what rtkit's limits allow

}  // namespace

void NameThread(std::thread& thread, const char* name) {
  pthread_setname_np(thread.native_handle(), name);
}

void RaiseAudioThreadPriority() {
  static thread_local bool asked = false;
  if (asked) return;
  asked = true;
  sched_param param = {};
  param.sched_priority = kAudioThreadPriority;
  pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}
