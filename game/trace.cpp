/*
 * Turns the game's state and windows into trace text in three forms: one JSON object per call,
 * flat path and value pairs, and change-only lines. The hand-written Json builder keeps a
 * first-item flag so that commas fall only between siblings. Any and Flattener walk the same
 * records through their Visit field lists, recursing into lists and optionals down to leaf values,
 * which Text renders as JSON. ChangeTrace keeps the previous call's flat values, so each Write
 * reports only what differs from them.
 */
#include "game/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unordered_map>

#include "game/game.h"

namespace tw {

namespace {

// Appends JSON text to `out`. `first_` is true right after an opening bracket or a key, so the
// next Sep writes no comma; every value writer calls Sep first, and a container written as a value
// calls Sep before Open.
class Json {
 public:
  std::string out;

  void Open(char c) {
    out += c;
    first_ = true;
  }
  void Close(char c) {
    out += c;
    first_ = false;
  }
  // Leaves first_ true after the colon so that the value which follows gets no comma between it
  // and its key.
  void Key(const char* k) {
    Sep();
    String(k);
    out += ':';
    first_ = true;
  }
  void Sep() {
    if (!first_) out += ',';
    first_ = false;
  }
  void String(const std::string& v) {
    out += '"';
    for (const char c : v) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += c;
          }
      }
    }
    out += '"';
  }
  void Value(const std::string& v) { Sep(), String(v); }
  void Value(const char* v) { Sep(), String(v); }
  void Value(bool v) { Sep(), out += v ? "true" : "false"; }
  void Value(float v) {
    Sep();
    // JSON has no infinities or NaN; they are written as strings so that a
    // reader still parses the line and can tell the value went wrong.
    if (std::isnan(v)) return String("NaN");
    if (std::isinf(v)) return String(v > 0 ? "Infinity" : "-Infinity");
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // 0.1f comes out as 0.1.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  void Value(HarpoonState v) { Value(HarpoonStateName(v)); }
  void Value(Sequence v) { Value(SequenceName(v)); }
  void Value(WindowId v) {
    // Indexed by the id's integer value, so this list's order must follow the WindowId enum's.
    static const char* const kNames[kWindowCount] = {"splash", "Form1", "Form2", "Form3", "opts", "about", "msgbox"};
    Value(kNames[static_cast<size_t>(v)]);
  }
  template <class T>
  void Value(T v) requires std::is_integral_v<T> {
    Sep();
    out += std::to_string(static_cast<int64_t>(v));
  }
  template <class T>
  void Field(const char* k, const T& v) {
    Key(k);
    Value(v);
  }
  template <class T, size_t N>
  void Field(const char* k, const std::array<T, N>& v) {
    Key(k);
    Sep();
    Open('[');
    for (const auto& e : v) Value(e);
    Close(']');
  }

 private:
  bool first_ = true;
};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T, size_t N>
struct IsList<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Any value of the state: a record as an object, a list as an array.
template <class T>
void Any(Json& j, const T& v) {
  // Records become objects in field-list order, and vectors and arrays become arrays. An empty
  // optional becomes null and a held one is written as its value; everything else goes to a
  // Json::Value overload.
  if constexpr (Record<T>) {
    j.Sep();
    j.Open('{');
    T::Visit(v, [&j](const char* key, const auto& field) {
      j.Key(key);
      Any(j, field);
    });
    j.Close('}');
  } else if constexpr (IsList<T>::value) {
    j.Sep();
    j.Open('[');
    for (const auto& e : v) Any(j, e);
    j.Close(']');
  } else if constexpr (IsOptional<T>::value) {
    if (v) {
      Any(j, *v);
    } else {
      j.Sep();
      j.out += "null";
    }
  } else {
    j.Value(v);
  }
}

// A leaf value as standalone JSON text: true gives true, and a string gets its quotes and escapes.
template <class T>
std::string Text(const T& v) {
  Json j;
  j.Value(v);
  return std::move(j.out);
}

// Every field under `path`, one entry each.
class Flattener {
 public:
  explicit Flattener(TraceFields& out) : out_(out) {}

  template <class T>
  void Any(const std::string& path, const T& v) {
    if constexpr (Record<T>) {
      T::Visit(v, [&](const char* key, const auto& field) {
        Any(path.empty() ? std::string(key) : path + '.' + key, field);
      });
    } else if constexpr (IsList<T>::value) {
      // Only vectors have capacity(), so only they get a length entry such as rope.size; fixed
      // arrays like inventory list just their elements, inventory[0].count and on. An empty vector
      // yields only its size entry.
      if constexpr (requires { v.capacity(); }) Add(path + ".size", Text(v.size()));
      for (size_t i = 0; i < v.size(); ++i) Any(path + '[' + std::to_string(i) + ']', v[i]);
    } else if constexpr (IsOptional<T>::value) {
      if (v) {
        Any(path, *v);
      } else {
        Add(path, "null");
      }
    } else {
      Add(path, Text(v));
    }
  }
  void Add(std::string key, std::string value) { out_.push_back({std::move(key), std::move(value)}); }

 private:
  TraceFields& out_;
};

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Label: return "label";
    case Kind::Button: return "button";
    case Kind::Check: return "check";
    case Kind::List: return "list";
    case Kind::Picture: return "picture";
    case Kind::Shape: return "shape";
  }
  return "";
}

// Writes only the windows in ui.Order(), and of each window only its visible controls. Settings at
// their usual value are left out: enabled appears only when false, border only when true, checked
// only for check boxes, lines only for lists. Labels always carry a caption, even an empty one.
void WriteWindows(Json& j, const Ui& ui) {
  j.Key("windows");
  j.Sep();
  j.Open('[');
  for (const WindowId id : ui.Order()) {
    const Window& w = ui[id];
    j.Sep();
    j.Open('{');
    j.Field("name", w.name);
    j.Field("modal", w.modal);
    if (!w.caption.empty()) j.Field("caption", w.caption);
    j.Field("Tag", w.tag);
    j.Field("height", w.height);
    j.Key("controls");
    j.Sep();
    j.Open('{');
    for (const auto& [name, c] : w.controls) {
      if (!c.visible) continue;
      j.Key(name.c_str());
      j.Sep();
      j.Open('{');
      j.Field("kind", KindName(c.kind));
      if (!c.caption.empty() || c.kind == Kind::Label) j.Field("caption", c.caption);
      if (!c.enabled) j.Field("enabled", false);
      if (c.border) j.Field("border", true);
      if (c.kind == Kind::Check) j.Field("checked", c.checked);
      if (c.kind == Kind::List) {
        j.Key("lines");
        j.Sep();
        j.Open('[');
        for (const auto& l : c.lines) j.Value(l);
        j.Close(']');
      }
      if (!c.picture.empty()) j.Field("picture", c.picture);
      j.Close('}');
    }
    j.Close('}');
    j.Close('}');
  }
  j.Close(']');
}

}  // namespace

// Field order: frame (null when no frame ran), tick, every GameState field in list order, the four
// option check boxes, soundCalls (always present, possibly []), refused only when there are notes,
// then the windows.
std::string TraceLine(Game& game, std::optional<uint64_t> frame, uint32_t tick, const std::vector<std::string>& sounds,
                      const std::vector<std::string>& notes) {
  const GameState& g = game.s;
  Json j;
  j.Open('{');
  j.Key("frame");
  if (frame) {
    j.Value(*frame);
  } else {
    j.Sep();
    j.out += "null";
  }
  j.Field("tick", tick);
  GameState::Visit(g, [&j](const char* key, const auto& field) {
    j.Key(key);
    Any(j, field);
  });
  const Ui& ui = game.ui;
  const Window& opts = ui[WindowId::opts];
  for (const char* o : {"sfx_on", "mus_on", "talk_on", "aa_on"}) j.Field(o, opts.Find(o)->checked);
  j.Key("soundCalls");
  j.Sep();
  j.Open('[');
  for (const auto& snd : sounds) j.Value(snd);
  j.Close(']');
  if (!notes.empty()) {
    j.Key("refused");
    j.Sep();
    j.Open('[');
    for (const auto& n : notes) j.Value(n);
    j.Close(']');
  }
  WriteWindows(j, ui);
  j.Close('}');
  return j.out;
}

void FlattenState(const GameState& state, TraceFields& out) { Flattener(out).Any("", state); }

// Unlike the JSON line, this lists every window, shown or not, and every control with all its
// settings, so a change to a hidden control still shows up.
void FlattenGame(const Game& game, TraceFields& out) {
  FlattenState(game.s, out);
  Flattener f(out);
  const Ui& ui = game.ui;
  Json order;
  order.Open('[');
  for (const WindowId id : ui.Order()) order.Value(ui[id].name);
  order.Close(']');
  f.Add("windows", order.out);
  f.Add("pendingMsg", Text(static_cast<int>(ui.pendingMsg)));
  for (int i = 0; i < kWindowCount; ++i) {
    const Window& w = ui[static_cast<WindowId>(i)];
    const std::string& n = w.name;
    f.Add(n + ".visible", Text(w.visible));
    f.Add(n + ".modal", Text(w.modal));
    f.Add(n + ".loaded", Text(w.loaded));
    f.Add(n + ".caption", Text(w.caption));
    f.Add(n + ".Tag", Text(w.tag));
    f.Add(n + ".width", Text(w.width));
    f.Add(n + ".height", Text(w.height));
    for (const auto& [name, c] : w.controls) {
      std::string p = n;
      p += '.';
      p += name;
      f.Add(p + ".visible", Text(c.visible));
      f.Add(p + ".caption", Text(c.caption));
      f.Add(p + ".enabled", Text(c.enabled));
      f.Add(p + ".border", Text(c.border));
      f.Add(p + ".checked", Text(c.checked));
      f.Add(p + ".picture", Text(c.picture));
      Json lines;
      lines.Open('[');
      for (const auto& l : c.lines) lines.Value(l);
      lines.Close(']');
      f.Add(p + ".lines", lines.out);
    }
  }
}

// Reports first the keys of b that a lacks or holds with another value, in b's order, then the
// keys only a has. With two fish in a and one in b, this gives fishPool.size and then
// fishPool[1]'s fields. The map points into fa, which lives until the function returns.
std::vector<std::string> DifferingFields(const GameState& a, const GameState& b) {
  TraceFields fa, fb;
  FlattenState(a, fa);
  FlattenState(b, fb);
  std::unordered_map<std::string, const std::string*> values;
  for (const auto& f : fa) values[f.key] = &f.value;
  std::vector<std::string> differ;
  for (const auto& f : fb) {
    const auto it = values.find(f.key);
    if (it == values.end() || *it->second != f.value) differ.push_back(f.key);
    if (it != values.end()) values.erase(it);
  }
  for (const auto& f : fa)
    if (values.count(f.key)) differ.push_back(f.key);
  return differ;
}

// now_ is a member so that its storage is reused between calls; the first call finds last_ empty
// and so writes every field.
void ChangeTrace::Write(std::ostream& out, const Game& game, const std::string& label, uint32_t tick,
                        const std::vector<std::string>& sounds, const std::vector<std::string>& notes, bool always) {
  now_.clear();
  FlattenGame(game, now_);
  std::string text;
  std::unordered_map<std::string, std::string> seen;
  seen.reserve(now_.size());
  // The changed fields of one record share a line: "12 fishPool[3] x=217 frame=1".
  std::string group;
  for (auto& f : now_) {
    const auto it = last_.find(f.key);
    if (it == last_.end() || it->second != f.value) {
      const size_t dot = f.key.rfind('.');
      if (dot == std::string::npos) {
        group.clear();
        text.append(label).append(1, ' ').append(f.key).append(1, ' ').append(f.value).append(1, '\n');
      } else if (f.key.compare(0, dot, group) == 0 && group.size() == dot) {
        text.back() = ' ';
        text.append(f.key, dot + 1).append(1, '=').append(f.value).append(1, '\n');
      } else {
        group = f.key.substr(0, dot);
        text.append(label).append(1, ' ').append(group).append(1, ' ').append(f.key, dot + 1);
        text.append(1, '=').append(f.value).append(1, '\n');
      }
    }
    // Every field, changed or not, goes into the next last_; moving out of now_ is harmless
    // because now_ is cleared at the next call.
    seen.emplace(std::move(f.key), std::move(f.value));
  }
  last_ = std::move(seen);
  auto list = [&](const char* key, const std::vector<std::string>& items) {
    if (items.empty()) return;
    Json j;
    j.Open('[');
    for (const auto& i : items) j.Value(i);
    j.Close(']');
    text.append(label).append(1, ' ').append(key).append(1, ' ').append(j.out).append(1, '\n');
  };
  list("soundCalls", sounds);
  list("refused", notes);
  // Even when nothing is written, last_ has already been replaced, so the next point compares
  // against this one.
  if (text.empty() && !always) return;
  out << label << " tick " << tick << '\n' << text;
}

// Gives the names the trace writes; a value outside the enum gives an empty string.
const char* SequenceName(Sequence s) {
  switch (s) {
    case Sequence::None: return "none";
    case Sequence::VictoryFreeze: return "victoryFreeze";
    case Sequence::Ending: return "ending";
  }
  return "";
}

const char* HarpoonStateName(HarpoonState s) {
  switch (s) {
    case HarpoonState::Idle: return "idle";
    case HarpoonState::Descending: return "descending";
    case HarpoonState::Ascending: return "ascending";
  }
  return "";
}

}  // namespace tw
