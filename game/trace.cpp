#include "game/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/game.h"

namespace tw {

namespace {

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
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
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

#define F(rec, name) j.Field(#name, (rec).name)

void Write(Json& j, const Fish& f) {
  j.Sep();
  j.Open('{');
  F(f, depthFrom);
  F(f, depthTo);
  F(f, speed);
  F(f, waveAmp);
  F(f, waveLength);
  F(f, name);
  F(f, weight);
  F(f, hooked);
  F(f, cellCol);
  F(f, cellRow);
  F(f, frameCount);
  F(f, frame);
  F(f, frameTick);
  F(f, hookedCol);
  F(f, hookedRow);
  F(f, x);
  F(f, y);
  F(f, rarity);
  F(f, landed);
  F(f, landTick);
  F(f, facingLeft);
  F(f, dartStep);
  F(f, value);
  F(f, armoured);
  F(f, minTrip);
  F(f, talkText);
  F(f, talkX);
  F(f, talkY);
  F(f, talkTime);
  F(f, talkColour);
  F(f, cried);
  F(f, sheet);
  F(f, electric);
  F(f, hookSoundDone);
  F(f, landSoundDone);
  j.Close('}');
}

void Write(Json& j, const SeabedItem& i) {
  j.Sep();
  j.Open('{');
  F(i, x);
  F(i, y);
  F(i, name);
  F(i, value);
  F(i, rarity);
  F(i, cellCol);
  F(i, cellRow);
  F(i, hooked);
  F(i, landed);
  F(i, landTick);
  F(i, weight);
  F(i, glints);
  F(i, glintAngle);
  F(i, glintTick);
  F(i, glintDelay);
  F(i, glintDx);
  F(i, glintDy);
  F(i, small);
  F(i, sheet);
  F(i, hookSoundDone);
  F(i, landSoundDone);
  j.Close('}');
}

void Write(Json& j, const Bubble& b) {
  j.Sep();
  j.Open('{');
  F(b, x);
  F(b, y);
  F(b, size);
  F(b, maxSize);
  F(b, age);
  F(b, born);
  j.Close('}');
}

void Write(Json& j, const RopePoint& p) {
  j.Sep();
  j.Open('{');
  F(p, x);
  F(p, y);
  F(p, targetX);
  F(p, targetY);
  F(p, step);
  j.Close('}');
}

void Write(Json& j, const ShopItem& i) {
  j.Sep();
  j.Open('{');
  F(i, count);
  F(i, price);
  F(i, name);
  j.Close('}');
}

template <class Container>
void List(Json& j, const char* key, const Container& items) {
  j.Key(key);
  j.Sep();
  j.Open('[');
  for (const auto& e : items) Write(j, e);
  j.Close(']');
}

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
  F(g, money);
  F(g, tripNumber);
  F(g, tripTarget);
  F(g, tripEarnings);
  F(g, totalFish);
  F(g, totalStuff);
  F(g, tripClock);
  F(g, clockRunning);
  F(g, inputEnabled);
  F(g, paused);
  F(g, cashMessageTime);
  F(g, landedCash);
  F(g, landedCount);
  List(j, "inventory", g.inventory);
  F(g, musicStream);
  F(g, lastFrameTick);
  F(g, waitStartTick);
  F(g, lastClockTick);
  F(g, fishCount);
  F(g, seabedCount);
  F(g, keyLeft);
  F(g, keyRight);
  F(g, keySpace);
  F(g, keyZ);
  F(g, keyX);
  F(g, keyEnter);
  F(g, keyUp);
  F(g, keyA);
  F(g, keyS);
  F(g, boatX);
  F(g, boatY);
  F(g, boatSpeed);
  F(g, bobAngle);
  F(g, boatLift);
  F(g, engineMoving);
  F(g, shockTime);
  F(g, shockFrame);
  j.Field("harpoonState", HarpoonStateName(g.harpoonState));
  F(g, harpoonAngle);
  F(g, aimStep);
  F(g, harpoonSpeed);
  F(g, reelDivisor);
  F(g, harpoonX);
  F(g, harpoonY);
  F(g, tipX);
  F(g, tipY);
  F(g, harpoonDrag);
  F(g, reelLag);
  List(j, "rope", g.rope);
  F(g, ropeAngle);
  F(g, ropeLength);
  F(g, ropeSag);
  F(g, chargeFuse);
  F(g, chargeX);
  F(g, chargeDrop);
  F(g, chargeAngle);
  F(g, chargeFrame);
  F(g, blastTime);
  F(g, blastX);
  F(g, blastY);
  List(j, "bubbles", g.bubbles);
  List(j, "species", g.species);
  List(j, "fishPool", g.fishPool);
  List(j, "seabedKinds", g.seabedKinds);
  List(j, "seabedItems", g.seabedItems);
  F(g, clamX);
  F(g, clamFrame);
  F(g, clamState);
  F(g, clamCount);
  F(g, clamWait);
  F(g, clamTick);
  F(g, talkRoll);
  F(g, cellWidth);
  F(g, cellHeight);
  F(g, waveScroll);
  F(g, waveFrame);
  F(g, waveStep);
  F(g, waveTick);
  F(g, engineFrame);
  F(g, cashMessageText);
  F(g, cashBubbleCol);
  F(g, cashBubbleRow);
  F(g, cashMessageAlpha);
  F(g, textRect);
  F(g, targetRect);
  F(g, bannerWidth);
  F(g, bannerHold);
  F(g, bannerClosing);
  const Ui& ui = game.ui;
  const Window& opts = ui[WindowId::opts];
  for (const char* o : {"sfx_on", "mus_on", "talk_on", "aa_on"}) j.Field(o, opts.Find(o)->checked);
  j.Key("sounds");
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

#undef F

const char* HarpoonStateName(HarpoonState s) {
  switch (s) {
    case HarpoonState::Idle: return "idle";
    case HarpoonState::Descending: return "descending";
    case HarpoonState::Ascending: return "ascending";
  }
  return "";
}

}  // namespace tw
