// The X display's keyboard through xkbcommon: the keymap of the core keyboard
// device, its state from each event's modifiers and group, and the compose
// table of the user's locale.
#include "platform/win32/user/x11_keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/win32/user/virtual_keys.h"
#include "platform/win32/utf.h"

namespace wm {

int virtualKeyOfKeysym(unsigned long k) {
  if (k >= XK_a && k <= XK_z) return static_cast<int>('A' + (k - XK_a));
  if (k >= XK_A && k <= XK_Z) return static_cast<int>('A' + (k - XK_A));
  if (k >= XK_0 && k <= XK_9) return static_cast<int>('0' + (k - XK_0));
  if (k >= XK_F1 && k <= XK_F12) return static_cast<int>(VK_F1 + (k - XK_F1));
  if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (k - XK_KP_0));
  switch (k) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Page_Up: return VK_PRIOR;
    case XK_Page_Down: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Menu: return VK_APPS;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_KP_Add: return VK_ADD;
    case XK_plus:
    case XK_equal: return VK_OEM_PLUS;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_minus: return VK_OEM_MINUS;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    default: return 0;
  }
}

namespace {

// A key that types something but has no virtual key of its own (a letter of
// another alphabet, a dead key): it still goes through as one key.
constexpr int kVkOtherKey = VK_OEM_8;

// The locale whose compose table applies: LC_ALL, LC_CTYPE, LANG, as setlocale reads them.
const char* composeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "C";
}

}  // namespace

struct X11Keyboard::Xkb {
  xcb_connection_t* conn = nullptr;
  int32_t device = -1;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  xkb_compose_table* compose = nullptr;
  xkb_compose_state* composing = nullptr;

  ~Xkb() {
    xkb_compose_state_unref(composing);
    xkb_compose_table_unref(compose);
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
  }
  bool loadKeymap() {
    xkb_keymap* map = xkb_x11_keymap_new_from_device(context, conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!map) return false;
    xkb_state* st = xkb_x11_state_new_from_device(map, conn, device);
    if (!st) {
      xkb_keymap_unref(map);
      return false;
    }
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    keymap = map;
    state = st;
    return true;
  }
};

X11Keyboard::X11Keyboard(::Display* dpy) : dpy_(dpy) {
  auto x = std::make_unique<Xkb>();
  x->conn = XGetXCBConnection(dpy);
  if (!x->conn || !xkb_x11_setup_xkb_extension(x->conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                               XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                               nullptr))
    return;
  x->device = xkb_x11_get_core_keyboard_device_id(x->conn);
  x->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (x->device < 0 || !x->context || !x->loadKeymap()) return;
  x->compose = xkb_compose_table_new_from_locale(x->context, composeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (!x->compose)  // a locale without its own table ("C") composes as English does
    x->compose = xkb_compose_table_new_from_locale(x->context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (x->compose) x->composing = xkb_compose_state_new(x->compose, XKB_COMPOSE_STATE_NO_FLAGS);
  xkb_ = std::move(x);
}

X11Keyboard::~X11Keyboard() = default;

void X11Keyboard::reload() {
  if (xkb_) xkb_->loadKeymap();
}

X11Keyboard::Key X11Keyboard::translate(XKeyEvent& e) {
  const bool press = e.type == KeyPress;
  Key key;
  if (!xkb_) {
    char buf[8] = {};
    KeySym sym = 0;
    const int n = XLookupString(&e, buf, sizeof buf, &sym, nullptr);
    key.virtualKey = virtualKeyOfKeysym(sym);
    if (press && n == 1 && static_cast<unsigned char>(buf[0]) < 0x80) key.character = static_cast<char16_t>(buf[0]);
    return key;
  }
  Xkb& x = *xkb_;
  // The event carries the modifiers in its low byte and the group in bits 13-14.
  xkb_state_update_mask(x.state, e.state & 0xFF, 0, 0, 0, 0, (e.state >> 13) & 3);
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(x.state, e.keycode);
  key.virtualKey = virtualKeyOfKeysym(sym);
  if (!key.virtualKey) {
    // The key's place on the first layout names it, so Alt+letter works on any layout.
    const xkb_keysym_t* base = nullptr;
    if (xkb_keymap_key_get_syms_by_level(x.keymap, e.keycode, 0, 0, &base) > 0)
      key.virtualKey = virtualKeyOfKeysym(base[0]);
  }
  if (!press) {
    if (!key.virtualKey && sym != XKB_KEY_NoSymbol) key.virtualKey = kVkOtherKey;
    return key;
  }
  uint32_t text = 0;
  if (x.composing && xkb_compose_state_feed(x.composing, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(x.composing)) {
      case XKB_COMPOSE_COMPOSING: break;  // a dead key or the compose key: the next key completes it
      case XKB_COMPOSE_COMPOSED: {
        const xkb_keysym_t composed = xkb_compose_state_get_one_sym(x.composing);
        text = xkb_keysym_to_utf32(composed);
        if (!text) {
          char utf8[8] = {};
          if (xkb_compose_state_get_utf8(x.composing, utf8, sizeof utf8) > 0 && utf8[0]) {
            const UtfDecoded d = utfDecodeUtf8(reinterpret_cast<const unsigned char*>(utf8), std::strlen(utf8));
            if (d.step == UtfStep::kChar) text = d.c;
          }
        }
        xkb_compose_state_reset(x.composing);
        break;
      }
      case XKB_COMPOSE_CANCELLED: xkb_compose_state_reset(x.composing); break;
      case XKB_COMPOSE_NOTHING: text = xkb_state_key_get_utf32(x.state, e.keycode); break;
    }
  } else {
    text = xkb_state_key_get_utf32(x.state, e.keycode);
  }
  if (text > 0xFFFF || (text >= 0xD800 && text <= 0xDFFF)) text = 0;  // one 16-bit unit per key
  key.character = static_cast<char16_t>(text);
  if (!key.virtualKey && (text || sym != XKB_KEY_NoSymbol)) key.virtualKey = kVkOtherKey;
  return key;
}

}  // namespace wm
