/*
 * Turns the command line into fields of gPlatformOptions, then installs a host and enters the main
 * program. Arguments are taken left to right, and the first one that ends the run stops the
 * parsing, so whatever follows it goes unchecked. A result of 0 or more is an exit status, while
 * -1 means carry on.
 */
#include "platform/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/main_loop.h"
#include "platform/headless/headless.h"
#include "platform/host.h"

PlatformOptions gPlatformOptions;

namespace {

constexpr int kUsageError = 64;

constexpr char kUsage[] =
    "Usage: tavrel [OPTION]...\n"
    "A voice librarian and editor for a two-operator FM synthesizer.\n"
    "\n"
    "  --headless         run without a window (for automation)\n"
    "  --screenshot FILE  write the screen as PNG at exit and on SIGUSR1\n"
    "  --scale N          window scale 1, 2 or 3 (default: largest that fits)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

}  // namespace

int ParsePlatformOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    auto needValue = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tavrel: option %s needs a value\n%s", name, kUsage);
        return nullptr;
      }
      // Steps i past the value so that the loop does not take it for an option. The value is
      // accepted whatever it looks like: "--screenshot --help" stores "--help" as the path.
      return argv[++i];
    };
    if (std::strcmp(arg, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (std::strcmp(arg, "--version") == 0) {
      std::printf("tavrel %s\n", TAVREL_VERSION);
      return 0;
    } else if (std::strcmp(arg, "--headless") == 0) {
      gPlatformOptions.headless = true;
    } else if (std::strcmp(arg, "--screenshot") == 0) {
      const char* value = needValue(arg);
      if (!value) return kUsageError;
      gPlatformOptions.screenshotPath = value;
    } else if (std::strcmp(arg, "--scale") == 0) {
      const char* value = needValue(arg);
      if (!value) return kUsageError;
      // Text with no leading number gives 0, which the lower bound turns away; "2x" passes as 2.
      const int scale = std::atoi(value);
      if (scale < 1 || scale > 8) {
        std::fprintf(stderr, "tavrel: invalid scale '%s'\n%s", value, kUsage);
        return kUsageError;
      }
      gPlatformOptions.scale = scale;
    } else {
      std::fprintf(stderr, "tavrel: unknown option '%s'\n%s", arg, kUsage);
      return kUsageError;
    }
  }
  return -1;
}

int RunFromCommandLine(int argc, char** argv) {
  const int status = ParsePlatformOptions(argc, argv);
  // Help, version and usage errors leave here, before a host is installed.
  if (status >= 0) return status;
  SetHostBackend(&kHeadlessHost);
  TavrelMain();
}
