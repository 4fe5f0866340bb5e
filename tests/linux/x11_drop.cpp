// A file manager's side of a real X11 drop, without a toolkit that could
// re-encode what it sends: the URI list is handed over byte for byte as read
// from a file. It speaks XDND to whichever window is under the point, so the
// receiving program runs all of its own drop code.
//   kalvoran-x11-drop drop X Y URI-LIST-FILE   prints "dropped" or "refused"
//   kalvoran-x11-drop close WINDOW             as a window manager's close button
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// XdndEnter carries this in the top byte of its second long, see Drop.
constexpr long kXdndVersion = 5;
// Budget for the whole conversation with the target, not for each single answer.
constexpr int kTimeoutSeconds = 60;

struct Atoms {
  explicit Atoms(Display* display)
      : aware(Intern(display, "XdndAware")),
        enter(Intern(display, "XdndEnter")),
        position(Intern(display, "XdndPosition")),
        status(Intern(display, "XdndStatus")),
        leave(Intern(display, "XdndLeave")),
        drop(Intern(display, "XdndDrop")),
        finished(Intern(display, "XdndFinished")),
        selection(Intern(display, "XdndSelection")),
        copy(Intern(display, "XdndActionCopy")),
        uriList(Intern(display, "text/uri-list")),
        targets(Intern(display, "TARGETS")) {}

  // only_if_exists is False, so a name no client has used yet still gets an atom and none of the
  // fields ends up None.
  static Atom Intern(Display* display, const char* name) {
    return XInternAtom(display, name, False);
  }

  Atom aware, enter, position, status, leave, drop, finished, selection, copy, uriList, targets;
};

// Reads a single 32-bit unit of any type, since only the property's existence matters. The server
// reports type None when the property is absent, and type starts as None for a call that fills in
// nothing.
bool HasProperty(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format,
                     &count, &after, &data);
  if (data) XFree(data);
  return type != None;
}

// The innermost window under the point that takes XDND drops.
Window DropWindowAt(Display* display, const Atoms& atoms, int x, int y) {
  // Walks down from the root, one child per step, and overwrites found at each aware window, so
  // the deepest one wins. With root, frame, aware client and plain child under the point, the
  // result is the client. The root itself is not considered.
  const Window root = DefaultRootWindow(display);
  Window found = None;
  Window current = root;
  while (current != None) {
    if (current != root && HasProperty(display, current, atoms.aware)) found = current;
    int localX = 0, localY = 0;
    Window child = None;
    // child becomes the mapped child of current that contains the point, or None at the bottom,
    // which ends the loop.
    if (!XTranslateCoordinates(display, root, current, x, y, &localX, &localY, &child)) break;
    current = child;
  }
  return found;
}

// With an empty event mask the server delivers to the client that created the target, whatever
// events that client selected. Format 32 data is passed to Xlib as longs, even where a long has 64
// bits.
void Send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  const long data[] = {l0, l1, l2, l3, l4};
  for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// A server time stamp, which the selection's owner and the drop must carry.
Time ServerTime(Display* display, Window window) {
  // This must come before the property change, or no PropertyNotify would arrive and the loop
  // below would wait forever.
  XSelectInput(display, window, PropertyChangeMask);
  const unsigned char nothing = 0;
  // Appending zero bytes leaves the value alone but still produces a PropertyNotify, which carries
  // the server's clock.
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent event;
  do XNextEvent(display, &event);
  while (event.type != PropertyNotify);
  return event.xproperty.time;
}

bool NextEvent(Display* display, XEvent& event, std::time_t deadline) {
  // XPending comes before select because Xlib may already hold events it has read from the socket,
  // which select would not see. It also flushes requests not yet sent.
  while (!XPending(display)) {
    const std::time_t now = std::time(nullptr);
    if (now >= deadline) return false;
    const int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    // At least one second here, as the check above has returned otherwise. select may wake without
    // a complete event, so the loop recomputes the rest each time.
    timeval wait{deadline - now, 0};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
  XNextEvent(display, &event);
  return true;
}

void AnswerSelectionRequest(Display* display, const Atoms& atoms, const XSelectionRequestEvent& ask,
                            const std::string& uriList) {
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = ask.requestor;
  answer.xselection.selection = ask.selection;
  answer.xselection.target = ask.target;
  answer.xselection.time = ask.time;
  // An old-style requestor may name no property; the target atom then serves as the name. A
  // TARGETS request without a property is answered in a property called TARGETS.
  answer.xselection.property = ask.property == None ? ask.target : ask.property;
  if (ask.target == atoms.uriList) {
    // The data must be in place before SelectionNotify goes out, since the requestor reads the
    // property on receiving it.
    XChangeProperty(display, ask.requestor, answer.xselection.property, atoms.uriList, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(uriList.data()),
                    static_cast<int>(uriList.size()));
  } else if (ask.target == atoms.targets) {
    const Atom offered[] = {atoms.targets, atoms.uriList};
    XChangeProperty(display, ask.requestor, answer.xselection.property, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
  } else {
    // Property None tells the requestor that this type is not available.
    answer.xselection.property = None;
  }
  XSendEvent(display, ask.requestor, False, NoEventMask, &answer);
  XFlush(display);
}

// Returns 0 for both "dropped" and "refused", so a caller has to read stdout to tell them apart. 1
// means that there was no target or no final answer.
int Drop(Display* display, int x, int y, const std::string& uriList) {
  const Atoms atoms(display);
  const Window target = DropWindowAt(display, atoms, x, y);
  if (target == None) {
    std::fprintf(stderr, "no window that takes drops at %d,%d\n", x, y);
    return 1;
  }
  // Never mapped: it only owns the selection and receives the target's replies.
  const Window source =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Time time = ServerTime(display, source);
  // Ownership comes before the first message, because the target may ask for the data as soon as
  // it hears of the drag.
  XSetSelectionOwner(display, atoms.selection, source, time);
  const long self = static_cast<long>(source);
  // 5 << 24 is 0x05000000. The low bit stays clear, which says that the types all fit in the last
  // three longs; here there is just one.
  Send(display, target, atoms.enter, self, kXdndVersion << 24, static_cast<long>(atoms.uriList),
       None, None);
  // The root position packs x above y: 300,200 becomes 0x012C00C8.
  Send(display, target, atoms.position, self, 0, (long{x} << 16) | y, static_cast<long>(time),
       static_cast<long>(atoms.copy));

  const std::time_t deadline = std::time(nullptr) + kTimeoutSeconds;
  bool dropped = false;
  XEvent event;
  while (NextEvent(display, event, deadline)) {
    if (event.type == SelectionRequest) {
      // Requests are served before and after the drop message, as the target chooses when to fetch
      // the list.
      AnswerSelectionRequest(display, atoms, event.xselectionrequest, uriList);
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status &&
               !dropped) {
      // Bit 0 of the status says whether the target would accept. Once the drop is sent, later
      // status messages are ignored, so it is never sent twice.
      if (!(event.xclient.data.l[1] & 1)) {
        // Ends the drag that the enter message opened in the target.
        Send(display, target, atoms.leave, self, 0, 0, 0, 0);
        std::puts("refused");
        return 0;
      }
      Send(display, target, atoms.drop, self, 0, static_cast<long>(time), 0, 0);
      dropped = true;
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      std::puts((event.xclient.data.l[1] & 1) ? "dropped" : "refused");
      return 0;
    }
  }
  std::fputs("the drop target did not answer\n", stderr);
  return 1;
}

// Returning 0 means only that the request was sent; whether the window closes is up to its
// program.
int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Waits until the server has processed the event, as the process exits right after.
  XSync(display, False);
  return 0;
}

int Usage() {
  std::fputs(
      "usage: kalvoran-x11-drop drop X Y URI-LIST-FILE\n"
      "       kalvoran-x11-drop close WINDOW\n",
      stderr);
  return 2;
}

}  // namespace

// Exit codes: 0 for a completed exchange or a sent close request, 1 for no display, target or
// answer, 2 for wrong arguments or an unreadable list file.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("no X display\n", stderr);
    return 1;
  }
  if (args.size() == 4 && args[0] == "drop") {
    std::ifstream file(args[3], std::ios::binary);
    if (!file) return Usage();
    const std::string uriList{std::istreambuf_iterator<char>(file), {}};
    return Drop(display, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), uriList);
  }
  if (args.size() == 2 && args[0] == "close") {
    // Base 0 takes decimal as well as hexadecimal window ids such as 0x1e00007.
    return Close(display, static_cast<Window>(std::strtoul(args[1].c_str(), nullptr, 0)));
  }
  return Usage();
}
