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
#include <string>
#include <vector>

namespace tw {

// One shop item: how many the player owns, its price and short name.
struct ShopItem {
  uint8_t count = 0;
  int32_t price = 0;
  std::string name;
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
struct Fish {
  int16_t depthFrom = 0;
  int16_t depthTo = 0;
  int16_t speed = 0;
  int16_t waveAmp = 0;
  float waveLength = 0;
  std::string name;
  float weight = 0;
  bool hooked = false;
  uint8_t cellCol = 0;
  uint8_t cellRow = 0;
  int16_t frameCount = 0;
  int16_t frame = 0;
  uint8_t frameTick = 0;
  int16_t hookedCol = 0;
  int16_t hookedRow = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t rarity = 0;
  bool landed = false;
  int16_t landTick = 0;
  int16_t facingLeft = 0;
  int16_t dartStep = 0;
  int16_t value = 0;
  uint8_t armoured = 0;
  int16_t minTrip = 0;
  std::string talkText;
  std::string talkX;
  std::string talkY;
  int16_t talkTime = 0;
  int32_t talkColour = 0;
  bool cried = false;
  uint8_t sheet = 0;
  bool electric = false;
  bool hookSoundDone = false;
  bool landSoundDone = false;
};

// A treasure or piece of junk: a kind entry, or an item on the seabed.
struct SeabedItem {
  int16_t x = 0;
  int16_t y = 0;
  std::string name;
  std::string value;  // money as decimal text; "0" once paid
  int16_t rarity = 0;
  int16_t cellCol = 0;
  int16_t cellRow = 0;
  bool hooked = false;
  bool landed = false;
  int16_t landTick = 0;
  float weight = 0;
  bool glints = false;
  int16_t glintAngle = 0;
  int16_t glintTick = 0;
  int16_t glintDelay = 0;
  int16_t glintDx = 0;
  int16_t glintDy = 0;
  bool small = false;
  uint8_t sheet = 0;
  bool hookSoundDone = false;
  bool landSoundDone = false;
};

struct Bubble {
  float x = 0;
  float y = 0;
  int16_t size = 0;
  int16_t maxSize = 0;
  int16_t age = 0;
  uint32_t born = 0;
};

struct RopePoint {
  float x = 0;
  float y = 0;
  float targetX = 0;
  float targetY = 0;
  float step = 0;
};

enum class HarpoonState { Idle, Descending, Ascending };
const char* HarpoonStateName(HarpoonState s);

// Sample handles of the sound bank, in load order.
struct SoundBank {
  std::array<uint32_t, 3> sndHarpFire{};
  uint32_t sndBoom = 0, sndBombBeep = 0, sndSea = 0, sndCash = 0, sndDolphinCaught = 0;
  uint32_t sndEngine = 0, sndEngineMoving = 0, sndBoing = 0, sndHit = 0, sndHarp = 0;
  uint32_t sndOutWater = 0, sndHitSimple = 0, sndSplash = 0, sndApplause = 0, sndBoo = 0;
  uint32_t sndVolt = 0, sndHorn = 0, sndFanfare = 0, sndEsb001 = 0, sndStw03 = 0;
};

struct GameState {
  // Game variables.
  int32_t money = 0;
  int16_t tripNumber = 0;
  int32_t tripTarget = 0;
  int32_t tripEarnings = 0;
  int16_t totalFish = 0;
  int16_t totalStuff = 0;
  int16_t tripClock = 0;
  bool clockRunning = false;
  bool inputEnabled = false;
  bool paused = false;
  int16_t cashMessageTime = 0;
  int16_t landedCash = 0;
  int16_t landedCount = 0;
  std::array<ShopItem, kItemCount> inventory{};
  uint32_t musicStream = 0;
  SoundBank sounds;

  // Frame loop and waits.
  uint32_t lastFrameTick = 0;
  uint32_t waitStartTick = 0;
  uint32_t lastClockTick = 0;

  // Sea sizes for the trip.
  int16_t fishCount = 0;
  int16_t seabedCount = 0;

  // Keys as the key-state query reported them this frame (negative = held).
  int32_t keyLeft = 0, keyRight = 0, keySpace = 0, keyZ = 0, keyX = 0;
  int32_t keyEnter = 0, keyUp = 0, keyA = 0, keyS = 0;

  // Boat.
  float boatX = 0;
  float boatY = 0;
  float boatSpeed = 0;
  float bobAngle = 0;
  int16_t boatLift = 0;
  int16_t engineMoving = 0;
  int16_t shockTime = 0;
  int16_t shockFrame = 0;

  // Harpoon.
  HarpoonState harpoonState = HarpoonState::Idle;
  float harpoonAngle = 0;
  float aimStep = 0;
  int16_t harpoonSpeed = 0;
  float reelDivisor = 0;
  float harpoonX = 0;
  float harpoonY = 0;
  float tipX = 0;
  float tipY = 0;
  float harpoonDrag = 0;
  float reelLag = 0;

  // Rope.
  std::vector<RopePoint> rope;
  float ropeAngle = 0;
  float ropeLength = 0;
  float ropeSag = 0;

  // Depth charge, explosion and bubbles.
  int16_t chargeFuse = 0;
  int16_t chargeX = 0;
  int16_t chargeDrop = 0;
  float chargeAngle = 0;
  uint8_t chargeFrame = 0;
  int16_t blastTime = 0;
  int16_t blastX = 0;
  int16_t blastY = 0;
  std::vector<Bubble> bubbles{Bubble{}};

  // Sea life.
  std::vector<Fish> species;
  std::vector<Fish> fishPool;
  std::vector<SeabedItem> seabedKinds;
  std::vector<SeabedItem> seabedItems;

  // Giant clam.
  int16_t clamX = 0;
  int16_t clamFrame = 0;
  uint8_t clamState = 0;
  int16_t clamCount = 0;
  int16_t clamWait = 0;
  uint32_t clamTick = 0;

  int16_t talkRoll = 0;

  // Sprite cells of the two creature sheets.
  std::array<int16_t, 2> cellWidth{64, 160};
  std::array<int16_t, 2> cellHeight{64, 64};

  // Scene animation.
  int16_t waveScroll = 0;
  int16_t waveFrame = 0;
  int16_t waveStep = 0;
  uint32_t waveTick = 0;
  int16_t engineFrame = 0;

  // Catch message and trip banner.
  std::string cashMessageText;
  int16_t cashBubbleCol = 0;
  int16_t cashBubbleRow = 0;
  uint8_t cashMessageAlpha = 0;
  std::array<int32_t, 4> textRect{};
  std::array<int32_t, 4> targetRect{};
  int16_t bannerWidth = 0;
  int16_t bannerHold = 0;
  int16_t bannerClosing = 0;

  uint8_t Count(int item) const { return inventory[static_cast<size_t>(item)].count; }
};

// The boat picture's size; the formulas read it wherever they need W and H.
inline constexpr int kBoatW = 114;
inline constexpr int kBoatH = 50;
inline constexpr int kFieldW = 640;
inline constexpr int kFieldH = 512;

}  // namespace tw
