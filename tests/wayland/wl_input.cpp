// A pointer and a keyboard for a headless Wayland compositor, driven from
// standard input: the Wayland suite's hands. Through the wlroots virtual
// pointer and virtual keyboard protocols it gives the compositor's seat both
// devices (a headless seat has none of its own) and plays one command a line:
//
//   move X Y        the pointer to (X, Y) of the output layout
//   press [BUTTON]  / release [BUTTON] / click [BUTTON]   (left, right, middle)
//   keydown NAME    / keyup NAME / key NAME   (an xkb keysym name: Escape, F11,
//                   Control_L, equal, a, ...)
//
// Each line is answered "ok" once the compositor has had the request (a
// round trip), or "error: ..." on standard output.
//
//   wl_input WIDTH HEIGHT   (the output layout's size, for absolute moves)
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* g = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat) {
    g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

class Keyboard {
 public:
  explicit Keyboard(zwp_virtual_keyboard_v1* keyboard) : keyboard_(keyboard) {}

  // The US layout, handed to the compositor; false when it cannot be made.
  bool LoadKeymap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap_) return false;
    state_ = xkb_state_new(keymap_);
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    if (written) zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    std::free(text);
    if (fd >= 0) close(fd);
    return written;
  }

  // The key code (evdev, as the protocol wants it) whose first level gives
  // the keysym; 0 when no key does.
  uint32_t CodeOf(const char* name) const {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol) return 0;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap_); k <= xkb_keymap_max_keycode(keymap_); ++k) {
      const xkb_keysym_t* syms = nullptr;
      const int n = xkb_keymap_key_get_syms_by_level(keymap_, k, 0, 0, &syms);
      for (int i = 0; i < n; ++i)
        if (syms[i] == wanted) return k - 8;
    }
    return 0;
  }

  // A key goes down or up, and the modifiers follow it.
  void Send(uint32_t code, bool down) {
    zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), code,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(state_, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
  }

 private:
  zwp_virtual_keyboard_v1* keyboard_;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

uint32_t ButtonOf(const char* name) {
  if (!*name || std::strcmp(name, "left") == 0) return BTN_LEFT;
  if (std::strcmp(name, "right") == 0) return BTN_RIGHT;
  if (std::strcmp(name, "middle") == 0) return BTN_MIDDLE;
  return 0;
}

void SendButton(zwlr_virtual_pointer_v1* pointer, uint32_t button, bool down) {
  zwlr_virtual_pointer_v1_button(pointer, NowMs(), button,
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wl_input WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wl_input: no Wayland display\n");
    return 1;
  }
  Globals g;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &g);
  wl_display_roundtrip(display);
  if (!g.seat || !g.pointers || !g.keyboards) {
    std::fprintf(stderr, "wl_input: the compositor offers no %s\n",
                 !g.seat       ? "seat"
                 : !g.pointers ? "virtual pointer"
                               : "virtual keyboard");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
  Keyboard keyboard(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat));
  if (!keyboard.LoadKeymap()) {
    std::fprintf(stderr, "wl_input: no keymap\n");
    return 1;
  }
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "wl_input: the compositor refused the devices\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin)) {
    char verb[32] = "", arg[64] = "";
    int x = 0, y = 0;
    const char* error = nullptr;
    if (std::sscanf(line, "%31s %63s", verb, arg) < 1) continue;
    const std::string_view v(verb);
    if (v == "move") {
      if (std::sscanf(line, "%*s %d %d", &x, &y) != 2 || x < 0 || y < 0 || x >= width || y >= height) {
        error = "move wants X Y on the output";
      } else {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
      }
    } else if (v == "press" || v == "release" || v == "click") {
      const uint32_t button = ButtonOf(arg);
      if (!button) {
        error = "no such button";
      } else {
        if (v != "release") SendButton(pointer, button, true);
        if (v == "click") wl_display_roundtrip(display);
        if (v != "press") SendButton(pointer, button, false);
      }
    } else if (v == "keydown" || v == "keyup" || v == "key") {
      const uint32_t code = keyboard.CodeOf(arg);
      if (!code) {
        error = "no key for that keysym";
      } else {
        if (v != "keyup") keyboard.Send(code, true);
        if (v == "key") wl_display_roundtrip(display);
        if (v != "keydown") keyboard.Send(code, false);
      }
    } else {
      error = "unknown command";
    }
    if (wl_display_roundtrip(display) < 0) {
      std::printf("error: the connection to the compositor broke\n");
      return 1;
    }
    if (error) {
      std::printf("error: %s: %s", error, line);
    } else {
      std::printf("ok\n");
    }
    std::fflush(stdout);
  }
  return 0;
}
