// A file dropped on the real window as a file manager drops it: a small
// XDND source (Enter, Position, Drop, the selection answered with
// text/uri-list) onto the program's window on its X server.
#include <sys/select.h>

#include <chrono>
#include <string>

#include "e2e/user.h"

// After the test framework's headers: X11's macros (None, Bool) would
// rename its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr long kXdndVersion = 5;

// The drag's source: a window of its own that owns XdndSelection.
class XdndSource {
 public:
  explicit XdndSource(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) return;
    source_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    selection_ = XInternAtom(x_, "XdndSelection", False);
    uriList_ = XInternAtom(x_, "text/uri-list", False);
  }
  ~XdndSource() {
    if (!x_) return;
    XDestroyWindow(x_, source_);
    XCloseDisplay(x_);
  }
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  // Drops uri on target at the pointer's place; empty when the target took
  // it and said it had finished, else what went wrong.
  std::string Drop(Window target, const std::string& uri) {
    if (!x_) return "no display";
    XSetSelectionOwner(x_, selection_, source_, CurrentTime);
    int rootX = 0, rootY = 0, winX, winY;
    unsigned mask;
    Window root, child;
    XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    Send(target, "XdndEnter",
         {static_cast<long>(source_), kXdndVersion << 24, static_cast<long>(uriList_), 0, 0});
    Send(target, "XdndPosition",
         {static_cast<long>(source_), 0, (rootX << 16) | rootY, CurrentTime,
          static_cast<long>(XInternAtom(x_, "XdndActionCopy", False))});
    XEvent status;
    if (!WaitFor(ClientMessage, "XdndStatus", status)) return "no XdndStatus";
    if ((status.xclient.data.l[1] & 1) == 0) return "the window refused the drop";
    Send(target, "XdndDrop", {static_cast<long>(source_), 0, CurrentTime, 0, 0});
    XEvent request;
    if (!WaitFor(SelectionRequest, nullptr, request)) return "no SelectionRequest";
    Answer(request.xselectionrequest, uri + "\r\n");
    XEvent finished;
    if (!WaitFor(ClientMessage, "XdndFinished", finished)) return "no XdndFinished";
    return "";
  }

 private:
  void Send(Window target, const char* type, std::initializer_list<long> data) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(x_, type, False);
    e.xclient.format = 32;
    int i = 0;
    for (const long d : data) e.xclient.data.l[i++] = d;
    XSendEvent(x_, target, False, NoEventMask, &e);
    XFlush(x_);
  }

  // The selection's bytes put where the requestor asked, and told.
  void Answer(const XSelectionRequestEvent& r, const std::string& bytes) {
    XEvent notify = {};
    notify.xselection.type = SelectionNotify;
    notify.xselection.requestor = r.requestor;
    notify.xselection.selection = r.selection;
    notify.xselection.target = r.target;
    notify.xselection.time = r.time;
    notify.xselection.property = None;
    if (r.target == uriList_) {
      XChangeProperty(x_, r.requestor, r.property, uriList_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
      notify.xselection.property = r.property;
    }
    XSendEvent(x_, r.requestor, False, NoEventMask, &notify);
    XFlush(x_);
  }

  // The next event of that type (a client message of that name), waiting
  // up to 10 s; others are passed over.
  bool WaitFor(int type, const char* message, XEvent& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const Atom name = message ? XInternAtom(x_, message, False) : None;
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(x_)) {
        XNextEvent(x_, &out);
        if (out.type == type && (type != ClientMessage || out.xclient.message_type == name))
          return true;
      }
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(x_), &fds);
      timeval wait = {0, 100000};
      select(ConnectionNumber(x_) + 1, &fds, nullptr, nullptr, &wait);
    }
    return false;
  }

  ::Display* x_;
  Window source_ = 0;
  Atom selection_ = None, uriList_ = None;
};

using Drop = User;

TEST_F(Drop, ABankFileDroppedByXdndOpensInTheBankUnderThePointer) {
  WriteBytes("dropped.480",
             BankFileBytes({{"Xdnd One", PatternVoice(1)}, {"Xdnd Two", PatternVoice(2)}}));
  Launch();
  MoveTo(RowX(3) + 20, RowY(5));
  XdndSource source(Display());
  const std::string failure =
      source.Drop(static_cast<Window>(std::stoul(WindowId())), "file://" + PathOf("dropped.480"));
  ASSERT_EQ(failure, "");
  WaitForText(RowX(3), RowY(2), "Xdnd Two");
  const ScreenImage shown = WaitForText(HeaderX(3), 37, "dropped.480");
  EXPECT_TRUE(shown.TextAt(RowX(3), RowY(1), "Xdnd One"));
  EXPECT_TRUE(shown.TextAt(RowX(1), RowY(1), "        ")) << "bank 1 left empty";
}

}  // namespace
