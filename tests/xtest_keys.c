/* Presses and releases keys on the X display as a keyboard does, one raw XTest key event per step,
 * for the game under Wine. Tools that type key names look for a key with the wanted symbol and add
 * or drop modifiers to reach it: for the keypad's "4" they toggle Num Lock themselves, and Wine can
 * then keep VK_NUMPAD4 down for good. Here a key is only its key code, and the Num Lock state is
 * whatever the test made it.
 *
 *   xtest_keys STEP...
 *     +NAME    press the key with the key symbol NAME (KP_Left, Left, Num_Lock, Return, ...)
 *     -NAME    release it
 *     NAME     press and release it
 *     @MS      wait MS milliseconds
 *     numlock  print "on" or "off": the Num Lock modifier of the keyboard as the server keeps it
 *
 * Exit status 0 when every step was sent, 2 on a bad step or no display. */
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void Pause(long milliseconds) {
    struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}

static KeyCode CodeOf(Display* display, const char* name) {
    KeySym symbol = XStringToKeysym(name);
    if (symbol == NoSymbol) {
        fprintf(stderr, "xtest_keys: no key symbol named \"%s\"\n", name);
        exit(2);
    }
    KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) {
        fprintf(stderr, "xtest_keys: no key on this keyboard gives \"%s\"\n", name);
        exit(2);
    }
    return code;
}

/* The Num Lock modifier: the modifier bit that the key giving Num_Lock sets. */
static int NumLockOn(Display* display) {
    KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = 1U << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    XkbStateRec state;
    if (mask == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        fprintf(stderr, "xtest_keys: cannot read the Num Lock state\n");
        exit(2);
    }
    return (state.locked_mods & mask) != 0;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xtest_keys: cannot open the display\n");
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "xtest_keys: the display has no XTest extension\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        if (step[0] == '@') {
            XSync(display, False);
            Pause(strtol(step + 1, NULL, 10));
        } else if (strcmp(step, "numlock") == 0) {
            XSync(display, False);
            puts(NumLockOn(display) ? "on" : "off");
        } else if (step[0] == '+' || step[0] == '-') {
            XTestFakeKeyEvent(display, CodeOf(display, step + 1), step[0] == '+', CurrentTime);
        } else {
            KeyCode code = CodeOf(display, step);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XSync(display, False);
            Pause(30);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
