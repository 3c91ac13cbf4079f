// The whole state of a running game: every variable and record the game
// reads or writes, in one object that a test can create fresh.
//
// Field types follow the game's number rules: `int16_t` for its 16-bit
// integers (they wrap instead of failing), `int32_t` for longs, `float` for
// singles, `uint8_t` for bytes. Millisecond ticks are `uint32_t` so that
// differences stay right across the counter's wrap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/windows.h"

namespace tw {

// Every record below is declared by its field list: `X(type, name)` or
// `X(type, name, initial value...)`, one line a field. The same list gives
// the record its fields and its `Visit`, which hands every field with its
// name to a visitor: the trace, the comparison of two states and the tests
// all go through it, so a new field is added in its list and nowhere else.
// (Comments inside a list are /* */: a // comment would swallow the line's
// continuation.)
#define TW_DECLARE_FIELD(type, name, ...) type name{__VA_ARGS__};
#define TW_VISIT_FIELD(type, name, ...) visit(#name, self.name);
#define TW_RECORD(FIELDS, Record)                  \
  FIELDS(TW_DECLARE_FIELD)                         \
  template <class Self, class Visitor>             \
  static void Visit(Self& self, Visitor&& visit) { \
    FIELDS(TW_VISIT_FIELD)                         \
  }                                                \
  bool operator==(const Record&) const = default;

// A record: a type with a field list.
template <class T>
concept Record = requires(T& t) {
  T::Visit(t, [](const char*, auto&) {});
};

// One shop item: how many the player owns, its price and short name.
#define TW_SHOP_ITEM_FIELDS(X) \
  X(uint8_t, count)            \
  X(int32_t, price)            \
  X(std::string, name)
struct ShopItem {
  TW_RECORD(TW_SHOP_ITEM_FIELDS, ShopItem)
};

// Catalogue indices.
enum Item : int {
  kOutboardEngine = 0,
  kSteelHarpoon = 1,
  kMeteorHarpoon = 2,
  kRadar = 3,
  kFishFood = 4,
  kVitaminDrink = 5,
  kMagicTimer = 6,
  kOutboardEngine2 = 7,
  kDepthCharge = 8,
  kRewinder = 9,
  kReturner = 10,
  kPirateMap = 11,
  kDebrisAvoider = 12,
  kStabilizer = 13,
  kFridge = 14,
  kLuckyCharm = 15,
  kPearlCase = 16,
  kItemCount = 17
};

// A creature: a species entry, or a live creature in the fish pool.
#define TW_FISH_FIELDS(X)  \
  X(int16_t, depthFrom)    \
  X(int16_t, depthTo)      \
  X(int16_t, speed)        \
  X(int16_t, waveAmp)      \
  X(float, waveLength)     \
  X(std::string, name)     \
  X(float, weight)         \
  X(bool, hooked)          \
  X(uint8_t, cellCol)      \
  X(uint8_t, cellRow)      \
  X(int16_t, frameCount)   \
  X(int16_t, frame)        \
  X(uint8_t, frameTick)    \
  X(int16_t, hookedCol)    \
  X(int16_t, hookedRow)    \
  X(int16_t, x)            \
  X(int16_t, y)            \
  X(int16_t, rarity)       \
  X(bool, landed)          \
  X(int16_t, landTick)     \
  X(int16_t, facingLeft)   \
  X(int16_t, dartStep)     \
  X(int16_t, value)        \
  X(uint8_t, armoured)     \
  X(int16_t, minTrip)      \
  X(std::string, talkText) \
  X(std::string, talkX)    \
  X(std::string, talkY)    \
  X(int16_t, talkTime)     \
  X(int32_t, talkColour)   \
  X(bool, cried)           \
  X(uint8_t, sheet)        \
  X(bool, electric)        \
  X(bool, hookSoundDone)   \
  X(bool, landSoundDone)
struct Fish {
  TW_RECORD(TW_FISH_FIELDS, Fish)
};

// A treasure or piece of junk: a kind entry, or an item on the seabed.
#define TW_SEABED_ITEM_FIELDS(X)                                   \
  X(int16_t, x)                                                    \
  X(int16_t, y)                                                    \
  X(std::string, name)                                             \
  X(std::string, value) /* money as decimal text; "0" once paid */ \
  X(int16_t, rarity)                                               \
  X(int16_t, cellCol)                                              \
  X(int16_t, cellRow)                                              \
  X(bool, hooked)                                                  \
  X(bool, landed)                                                  \
  X(int16_t, landTick)                                             \
  X(float, weight)                                                 \
  X(bool, glints)                                                  \
  X(int16_t, glintAngle)                                           \
  X(int16_t, glintTick)                                            \
  X(int16_t, glintDelay)                                           \
  X(int16_t, glintDx)                                              \
  X(int16_t, glintDy)                                              \
  X(bool, small)                                                   \
  X(uint8_t, sheet)                                                \
  X(bool, hookSoundDone)                                           \
  X(bool, landSoundDone)
struct SeabedItem {
  TW_RECORD(TW_SEABED_ITEM_FIELDS, SeabedItem)
};

#define TW_BUBBLE_FIELDS(X) \
  X(float, x)               \
  X(float, y)               \
  X(int16_t, size)          \
  X(int16_t, maxSize)       \
  X(int16_t, age)           \
  X(uint32_t, born)
struct Bubble {
  TW_RECORD(TW_BUBBLE_FIELDS, Bubble)
};

#define TW_ROPE_POINT_FIELDS(X) \
  X(float, x)                   \
  X(float, y)                   \
  X(float, targetX)             \
  X(float, targetY)             \
  X(float, step)
struct RopePoint {
  TW_RECORD(TW_ROPE_POINT_FIELDS, RopePoint)
};

enum class HarpoonState { Idle, Descending, Ascending };
const char* HarpoonStateName(HarpoonState s);

// Timed sequences that the host's passes advance instead of waiting in place.
enum class Sequence { None, VictoryFreeze, Ending };
const char* SequenceName(Sequence s);

// Sample handles of the sound bank, in load order.
using HarpFireSounds = std::array<uint32_t, 3>;
#define TW_SOUND_BANK_FIELDS(X)  \
  X(HarpFireSounds, sndHarpFire) \
  X(uint32_t, sndBoom)           \
  X(uint32_t, sndBombBeep)       \
  X(uint32_t, sndSea)            \
  X(uint32_t, sndCash)           \
  X(uint32_t, sndDolphinCaught)  \
  X(uint32_t, sndEngine)         \
  X(uint32_t, sndEngineMoving)   \
  X(uint32_t, sndBoing)          \
  X(uint32_t, sndHit)            \
  X(uint32_t, sndHarp)           \
  X(uint32_t, sndOutWater)       \
  X(uint32_t, sndHitSimple)      \
  X(uint32_t, sndSplash)         \
  X(uint32_t, sndApplause)       \
  X(uint32_t, sndBoo)            \
  X(uint32_t, sndVolt)           \
  X(uint32_t, sndHorn)           \
  X(uint32_t, sndFanfare)        \
  X(uint32_t, sndEsb001)         \
  X(uint32_t, sndStw03)
struct SoundBank {
  TW_RECORD(TW_SOUND_BANK_FIELDS, SoundBank)
};

using Inventory = std::array<ShopItem, kItemCount>;
using CellSizes = std::array<int16_t, 2>;
using Rect = std::array<int32_t, 4>;
using HeldClock = std::optional<uint32_t>;

#define TW_GAME_STATE_FIELDS(X)                                                 \
  /* Game variables. */                                                         \
  X(int32_t, money)                                                             \
  X(int16_t, tripNumber)                                                        \
  X(int32_t, tripTarget)                                                        \
  X(int32_t, tripEarnings)                                                      \
  X(int16_t, totalFish)                                                         \
  X(int16_t, totalStuff)                                                        \
  X(int16_t, tripClock)                                                         \
  X(bool, clockRunning)                                                         \
  X(bool, inputEnabled)                                                         \
  X(bool, paused)                                                               \
  X(int16_t, cashMessageTime)                                                   \
  X(int16_t, landedCash)                                                        \
  X(int16_t, landedCount)                                                       \
  X(Inventory, inventory)                                                       \
  X(uint32_t, musicStream)                                                      \
  X(SoundBank, sounds)                                                          \
  /* Frame loop and waits. */                                                   \
  X(uint32_t, lastFrameTick)                                                    \
  X(uint32_t, waitStartTick)                                                    \
  X(uint32_t, lastClockTick)                                                    \
  X(bool, loopActive)       /* the frame loop runs (it stops for a pause) */    \
  X(bool, tripEndedInFrame) /* the trip ended in the frame now running */       \
  /* A timed sequence in progress: its step and the wait before that step. */   \
  X(Sequence, sequence)                                                         \
  X(int32_t, sequenceStep)                                                      \
  X(uint32_t, sequenceWait)                                                     \
  /* A pause stops the trip clock part-way through its second: how far. */      \
  X(HeldClock, clockHeld)                                                       \
  X(bool, dialogOverPause) /* a dialog opened over a game already paused */     \
  /* The window that last received activation, if any. */                       \
  X(bool, hasActive)                                                            \
  X(WindowId, active)                                                           \
  /* Sea sizes for the trip. */                                                 \
  X(int16_t, fishCount)                                                         \
  X(int16_t, seabedCount)                                                       \
  /* Keys as the key-state query reported them this frame (negative = held). */ \
  X(int32_t, keyLeft)                                                           \
  X(int32_t, keyRight)                                                          \
  X(int32_t, keySpace)                                                          \
  X(int32_t, keyZ)                                                              \
  X(int32_t, keyX)                                                              \
  X(int32_t, keyEnter)                                                          \
  X(int32_t, keyUp)                                                             \
  X(int32_t, keyA)                                                              \
  X(int32_t, keyS)                                                              \
  /* Boat. */                                                                   \
  X(float, boatX)                                                               \
  X(float, boatY)                                                               \
  X(float, boatSpeed)                                                           \
  X(float, bobAngle)                                                            \
  X(int16_t, boatLift)                                                          \
  X(int16_t, engineMoving)                                                      \
  X(int16_t, shockTime)                                                         \
  X(int16_t, shockFrame)                                                        \
  /* Harpoon. */                                                                \
  X(HarpoonState, harpoonState, HarpoonState::Idle)                             \
  X(float, harpoonAngle)                                                        \
  X(float, aimStep)                                                             \
  X(int16_t, harpoonSpeed)                                                      \
  X(float, reelDivisor)                                                         \
  X(float, harpoonX)                                                            \
  X(float, harpoonY)                                                            \
  X(float, tipX)                                                                \
  X(float, tipY)                                                                \
  X(float, harpoonDrag)                                                         \
  X(float, reelLag)                                                             \
  /* Rope. */                                                                   \
  X(std::vector<RopePoint>, rope)                                               \
  X(float, ropeAngle)                                                           \
  X(float, ropeLength)                                                          \
  X(float, ropeSag)                                                             \
  /* Depth charge, explosion and bubbles. */                                    \
  X(int16_t, chargeFuse)                                                        \
  X(int16_t, chargeX)                                                           \
  X(int16_t, chargeDrop)                                                        \
  X(float, chargeAngle)                                                         \
  X(uint8_t, chargeFrame)                                                       \
  X(int16_t, blastTime)                                                         \
  X(int16_t, blastX)                                                            \
  X(int16_t, blastY)                                                            \
  X(std::vector<Bubble>, bubbles, Bubble{})                                     \
  /* Sea life. */                                                               \
  X(std::vector<Fish>, species)                                                 \
  X(std::vector<Fish>, fishPool)                                                \
  X(std::vector<SeabedItem>, seabedKinds)                                       \
  X(std::vector<SeabedItem>, seabedItems)                                       \
  /* Giant clam. */                                                             \
  X(int16_t, clamX)                                                             \
  X(int16_t, clamFrame)                                                         \
  X(uint8_t, clamState)                                                         \
  X(int16_t, clamCount)                                                         \
  X(int16_t, clamWait)                                                          \
  X(uint32_t, clamTick)                                                         \
  X(int16_t, talkRoll)                                                          \
  /* Sprite cells of the two creature sheets. */                                \
  X(CellSizes, cellWidth, 64, 160)                                              \
  X(CellSizes, cellHeight, 64, 64)                                              \
  /* Scene animation. */                                                        \
  X(int16_t, waveScroll)                                                        \
  X(int16_t, waveFrame)                                                         \
  X(int16_t, waveStep)                                                          \
  X(uint32_t, waveTick)                                                         \
  X(int16_t, engineFrame)                                                       \
  /* Catch message and trip banner. */                                          \
  X(std::string, cashMessageText)                                               \
  X(int16_t, cashBubbleCol)                                                     \
  X(int16_t, cashBubbleRow)                                                     \
  X(uint8_t, cashMessageAlpha)                                                  \
  X(Rect, textRect)                                                             \
  X(Rect, targetRect)                                                           \
  X(int16_t, bannerWidth)                                                       \
  X(int16_t, bannerHold)                                                        \
  X(int16_t, bannerClosing)

struct GameState {
  TW_RECORD(TW_GAME_STATE_FIELDS, GameState)

  uint8_t Count(int item) const { return inventory[static_cast<size_t>(item)].count; }
};

// The boat picture's size; the formulas read it wherever they need W and H.
inline constexpr int kBoatW = 114;
inline constexpr int kBoatH = 50;
inline constexpr int kFieldW = 640;
inline constexpr int kFieldH = 512;

}  // namespace tw
