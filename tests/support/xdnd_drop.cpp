// Drops a text onto a window the way a file manager does, by the XDND
// protocol: a drag source of its own enters the window, moves to a point,
// drops there and hands over the text as "text/uri-list" when asked for it.
//
//   xdnd_drop WINDOW X Y TEXT
//
// WINDOW is the target's X window id, X Y a point in it. Exit code 0 when the
// target accepted the drop and finished it, 1 when it refused it, 2 on an
// error or when the target did not answer within 10 seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Display* display = nullptr;
Window source = 0;

Atom A(const char* name) { return XInternAtom(display, name, False); }

void Send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &e);
  XFlush(display);
}

// Answers a request for the drop's data (at any time: some targets ask as
// soon as the drag enters).
void Answer(const XSelectionRequestEvent& request, const std::string& text, Atom uriList) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = request.property ? request.property : request.target;
  if (request.target == A("TARGETS")) {
    const Atom targets[] = {uriList};
    XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 1);
  } else if (request.target == uriList) {
    XChangeProperty(display, request.requestor, reply.property, uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  } else {
    reply.property = None;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display);
}

// The next client message of Type to the source, answering data requests
// meanwhile; false at the deadline.
bool Await(Atom type, XClientMessageEvent& message, const std::string& text, Atom uriList,
           std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == SelectionRequest) Answer(e.xselectionrequest, text, uriList);
      if (e.type == ClientMessage && e.xclient.message_type == type) {
        message = e.xclient;
        return true;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y TEXT\n");
    return 2;
  }
  display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd_drop: no display\n");
    return 2;
  }
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const std::string text = argv[4];
  const Window root = DefaultRootWindow(display);
  const Atom uriList = A("text/uri-list");

  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* aware = nullptr;
  if (XGetWindowProperty(display, target, A("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                         &aware) != Success ||
      !aware || count != 1) {
    std::fprintf(stderr, "xdnd_drop: window 0x%lx takes no drops (no XdndAware)\n", target);
    return 2;
  }
  const long version = std::min(5L, static_cast<long>(*reinterpret_cast<Atom*>(aware)));
  XFree(aware);

  source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, A("XdndSelection"), source, CurrentTime);
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(display, target, root, x, y, &rootX, &rootY, &child);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  Send(target, A("XdndEnter"), static_cast<long>(source), version << 24, static_cast<long>(uriList), 0, 0);
  Send(target, A("XdndPosition"), static_cast<long>(source), 0, (rootX << 16) | rootY, CurrentTime,
       static_cast<long>(A("XdndActionCopy")));
  XClientMessageEvent status{};
  if (!Await(A("XdndStatus"), status, text, uriList, deadline)) {
    std::fprintf(stderr, "xdnd_drop: no XdndStatus from 0x%lx\n", target);
    return 2;
  }
  if (!(status.data.l[1] & 1)) {
    Send(target, A("XdndLeave"), static_cast<long>(source), 0, 0, 0, 0);
    std::fprintf(stderr, "xdnd_drop: 0x%lx refused the drop\n", target);
    return 1;
  }
  Send(target, A("XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
  XClientMessageEvent finished{};
  if (!Await(A("XdndFinished"), finished, text, uriList, deadline)) {
    std::fprintf(stderr, "xdnd_drop: no XdndFinished from 0x%lx\n", target);
    return 2;
  }
  XCloseDisplay(display);
  return 0;
}
