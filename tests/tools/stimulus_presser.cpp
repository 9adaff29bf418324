// Answers the squares of a test run through the X test extension, as a tester would.
//
//   stimulus_presser LEFT_DELAYS RIGHT_DELAYS [TIMEOUT_S]
//
// The delays are comma-separated milliseconds, one pair per square. The tool watches the
// screen: a square is on screen when the row through the screen's centre is white across the
// square's middle and black on both sides of it (the test window's black background). After each
// appearance it presses Q (left hand) and P (right hand) at the given delays after it saw the
// square, then waits until the square is gone. For every square it prints one line
//   square <k> left <ms> right <ms>
// with the delays actually achieved (key event sent minus square seen, fractional ms).
// Exit code 1 when a square did not come within TIMEOUT_S seconds (default 30).
//
//   stimulus_presser --map-cyrillic
//
// Puts the Russian letters (small and capital) on spare keys of the keyboard map, so that xdotool
// types Russian text with keys of the keyboard map. Otherwise it binds each letter to a spare
// key just for the moment, and a program that reads the new map late takes another letter.
//
//   stimulus_presser --clipboard
//
// Prints the text on the clipboard (what the program under test copied), so a script can check
// what it typed into a field.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> parseDelays(const char* text)
{
    std::vector<int> delays;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        delays.push_back(std::atoi(item.c_str()));
    return delays;
}

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool isWhite(unsigned long pixel)
{
    return (pixel & 0xff) > 200 && ((pixel >> 8) & 0xff) > 200 && ((pixel >> 16) & 0xff) > 200;
}

bool isBlack(unsigned long pixel)
{
    return (pixel & 0xff) < 30 && ((pixel >> 8) & 0xff) < 30 && ((pixel >> 16) & 0xff) < 30;
}

struct Watcher {
    Display* display;
    Window root;
    int width;
    int height;

    // The square's side is a tenth of the screen height; the row through the centre is read
    // over twice that width.
    bool squareShown() const
    {
        const int side = height / 10;
        const int x0 = width / 2 - side;
        XImage* row = XGetImage(display, root, x0, height / 2, 2 * side, 1, AllPlanes, ZPixmap);
        if (!row)
            return false;
        bool shown = true;
        for (int x = 0; x < 2 * side && shown; ++x) {
            const int fromCentre = std::abs(x - side);
            const unsigned long pixel = XGetPixel(row, x, 0);
            if (fromCentre < side / 2 - 3)
                shown = isWhite(pixel);
            else if (fromCentre > side / 2 + 3)
                shown = isBlack(pixel);
        }
        XDestroyImage(row);
        return shown;
    }

    void press(KeyCode key) const
    {
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
    }
};

bool waitFor(const Watcher& screen, bool shown, Clock::time_point deadline)
{
    while (screen.squareShown() != shown) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void sleepUntil(Clock::time_point at)
{
    // Sleep most of the way, spin the last stretch.
    const auto early = at - std::chrono::milliseconds(2);
    if (Clock::now() < early)
        std::this_thread::sleep_until(early);
    while (Clock::now() < at) { }
}

} // namespace

// The small Russian letters (keysyms 0x6c0 to 0x6df, then ё) with their capitals.
int mapCyrillic(Display* display)
{
    std::vector<std::pair<KeySym, KeySym>> letters;
    for (KeySym small = XK_Cyrillic_yu; small <= XK_Cyrillic_hardsign; ++small)
        letters.emplace_back(small, small + 0x20);
    letters.emplace_back(XK_Cyrillic_io, XK_Cyrillic_IO);
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, minCode, maxCode - minCode + 1, &perCode);
    size_t next = 0;
    for (int code = maxCode; code >= minCode && next < letters.size(); --code) {
        const KeySym* syms = map + (code - minCode) * perCode;
        // Keys with no symbols, or with only the multimedia ones (XF86...) nobody presses here.
        bool spare = true;
        for (int i = 0; i < perCode; ++i)
            spare = spare && (syms[i] == NoSymbol || (syms[i] & 0xffff0000) == 0x10080000);
        if (!spare)
            continue;
        KeySym pair[2] = {letters[next].first, letters[next].second};
        XChangeKeyboardMapping(display, code, 2, pair, 1);
        ++next;
    }
    XFree(map);
    XSync(display, False);
    if (next < letters.size()) {
        std::fprintf(stderr, "stimulus_presser: only %zu spare keys for Russian letters\n", next);
        return 1;
    }
    return 0;
}

// The clipboard's text as UTF-8; empty when nobody owns it or the owner does not answer in 3 s.
int printClipboard(Display* display)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom target = XInternAtom(display, "PRESSER_CLIPBOARD", False);
    XConvertSelection(display, clipboard, utf8, target, window, CurrentTime);
    XFlush(display);
    XEvent event;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
        if (Clock::now() > deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (event.xselection.property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, target, 0, 1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    if (data) {
        std::fwrite(data, 1, count, stdout);
        XFree(data);
    }
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc == 2 && std::string(argv[1]) == "--clipboard") {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "stimulus_presser: no X display\n");
            return 2;
        }
        const int result = printClipboard(display);
        XCloseDisplay(display);
        return result;
    }
    if (argc == 2 && std::string(argv[1]) == "--map-cyrillic") {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "stimulus_presser: no X display\n");
            return 2;
        }
        const int result = mapCyrillic(display);
        XCloseDisplay(display);
        return result;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: stimulus_presser LEFT_DELAYS RIGHT_DELAYS [TIMEOUT_S]\n");
        return 2;
    }
    const std::vector<int> left = parseDelays(argv[1]);
    const std::vector<int> right = parseDelays(argv[2]);
    const int timeoutS = argc > 3 ? std::atoi(argv[3]) : 30;
    if (left.size() != right.size() || left.empty()) {
        std::fprintf(stderr, "stimulus_presser: the two delay lists differ in length\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "stimulus_presser: no X display\n");
        return 2;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "stimulus_presser: no X test extension\n");
        return 2;
    }
    const Watcher screen{display, DefaultRootWindow(display), DisplayWidth(display, DefaultScreen(display)),
                         DisplayHeight(display, DefaultScreen(display))};
    const KeyCode leftKey = XKeysymToKeycode(display, XK_q);
    const KeyCode rightKey = XKeysymToKeycode(display, XK_p);

    for (size_t k = 0; k < left.size(); ++k) {
        if (!waitFor(screen, true, Clock::now() + std::chrono::seconds(timeoutS))) {
            std::fprintf(stderr, "stimulus_presser: square %zu did not come\n", k + 1);
            return 1;
        }
        const auto seen = Clock::now();
        struct Press {
            int delay;
            KeyCode key;
            double* achieved;
        };
        double achievedLeft = 0, achievedRight = 0;
        Press first{left[k], leftKey, &achievedLeft};
        Press second{right[k], rightKey, &achievedRight};
        if (second.delay < first.delay)
            std::swap(first, second);
        for (const Press& p : {first, second}) {
            sleepUntil(seen + std::chrono::microseconds(p.delay * 1000));
            *p.achieved = msSince(seen, Clock::now());
            screen.press(p.key);
        }
        std::printf("square %zu left %.2f right %.2f\n", k + 1, achievedLeft, achievedRight);
        std::fflush(stdout);
        if (!waitFor(screen, false, Clock::now() + std::chrono::seconds(5))) {
            std::fprintf(stderr, "stimulus_presser: square %zu stayed on screen\n", k + 1);
            return 1;
        }
    }
    XCloseDisplay(display);
    return 0;
}
