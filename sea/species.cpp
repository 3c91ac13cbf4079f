// The twenty species and the tables rebuilt at every trip start.
#include "game/game.h"

namespace tw {

namespace {

// Holds one row per species. BuildSeaTables copies each row field by field into s.species in
// kSpecies order, so a species' index is its row number. Rarity is the one field not kept here.
struct SpeciesRow {
  const char* name;
  int16_t depthFrom, depthTo, speed, waveAmp;
  float waveLength, weight;
  uint8_t sheet, cellCol, cellRow;
  int16_t frameCount, hookedCol, hookedRow;
  int16_t dartStep, value;
  uint8_t armoured;
  int16_t minTrip;
  bool electric;
};

// Rarity depends on the trip and the Lucky Charm; it is filled in below.
constexpr SpeciesRow kSpecies[20] = {
    {"White fish", 160, 220, 1, 0, 0, 0.25f, 0, 0, 5, 2, 2, 5, 666, 30, 0, 0, false},
    {"Black fish", 160, 250, 2, 0, 0, 0.2f, 0, 0, 0, 2, 2, 0, 666, 40, 0, 0, false},
    {"Blue fish", 220, 300, 2, 0, 0, 0.25f, 0, 3, 0, 2, 5, 0, 666, 60, 0, 2, false},
    {"Clown fish", 220, 300, 3, 0, 0, 0.2f, 0, 6, 0, 2, 8, 0, 666, 120, 0, 3, false},
    {"Rare fish", 200, 340, 4, 0, 0, 0.3f, 0, 0, 1, 2, 2, 1, 100, 220, 0, 7, false},
    {"Red jelly", 220, 300, 1, 2, 65, 0.4f, 0, 0, 3, 3, 4, 3, 666, 50, 0, 3, false},
    {"Green jelly", 220, 300, 1, 2, 65, 0.4f, 0, 3, 4, 3, 7, 4, 666, 200, 0, 5, true},
    {"Black bullet", 200, 250, 7, 0, 0, 0.2f, 0, 3, 1, 2, 5, 1, 666, 180, 0, 8, false},
    {"Red fish", 200, 350, 3, 0, 0, 0.2f, 0, 6, 1, 2, 8, 1, 666, 75, 0, 0, false},
    {"Exotic fish", 200, 250, 5, 0, 0, 0.2f, 0, 0, 2, 2, 2, 2, 666, 200, 0, 5, false},
    {"Lion fish", 430, 440, 4, 0, 0, 0.4f, 0, 6, 2, 2, 8, 2, 100, 150, 0, 5, false},
    {"Sea turtle", 160, 360, 1, 0, 0, 0.7f, 0, 0, 4, 2, 2, 4, 666, 200, 1, 0, false},
    {"Seahorse", 440, 420, 1, 1, 30, 0.2f, 0, 3, 2, 2, 5, 2, 666, 200, 0, 3, false},
    {"Tuna", 200, 250, 6, 0, 0, 1.0f, 1, 0, 0, 2, 2, 0, 666, 280, 0, 12, false},
    {"Swordfish", 160, 280, 7, 0, 0, 0.8f, 1, 0, 1, 2, 2, 1, 666, 320, 0, 14, false},
    {"Big shark", 200, 300, 1, 0, 0, 1.6f, 1, 0, 2, 2, 2, 2, 666, 460, 1, 15, false},
    {"Golden bass", 200, 300, 6, 0, 0, 0.6f, 1, 0, 3, 2, 2, 3, 666, 400, 0, 16, false},
    {"Shark", 200, 300, 2, 0, 0, 1.2f, 1, 0, 4, 2, 2, 4, 666, 300, 1, 11, false},
    {"Dolphin", 200, 300, 4, 0, 0, 1.1f, 1, 0, 5, 2, 2, 5, 666, -150, 0, 5, false},
    {"Volt Eel", 220, 350, 2, 0, 0, 1.1f, 1, 0, 6, 2, 2, 6, 666, 430, 0, 17, true},
};

// Gives the rarity of species `index`. The first species loses one point for every two trips
// through integer division, so trip 7 gives 40 - 3 = 37. Indexes 4, 9 and 16 rise with each Lucky
// Charm; index 4 goes from 10 with none to 25 with one. Any index outside 0 to 19 gives 0.
int16_t Rarity(int index, int trip, int luckyCharms) {
  switch (index) {
    case 0: return static_cast<int16_t>(40 - trip / 2);
    case 1: return 50;
    case 2: return 25;
    case 3: return 20;
    case 4:
    case 9: return static_cast<int16_t>(15 * luckyCharms + 10);
    case 5:
    case 6: return 20;
    case 7: return 35;
    case 8: return 40;
    case 10:
    case 11: return 40;
    case 12: return 30;
    case 13: return 15;
    case 14: return 16;
    case 15: return 8;
    case 16: return static_cast<int16_t>(10 * luckyCharms + 8);
    case 17: return 10;
    case 18:
    case 19: return 25;
    default: return 0;
  }
}

}  // namespace

// Resets the fish and seabed pools to default slots at their current counts and rebuilds the
// species table. Rarity reads tripNumber and the Lucky Charm count, and BuildSeabedKinds reads the
// Pirate Map and Pearl Case. These must already hold the new trip's values before this runs.
void Game::BuildSeaTables() {
  // A negative fishCount gives an empty pool instead of a huge size. Every slot starts without a
  // name, which the hit tests treat as an empty slot.
  s.fishPool.assign(static_cast<size_t>(std::max<int16_t>(s.fishCount, 0)), Fish{});
  s.species.assign(20, Fish{});
  for (int i = 0; i < 20; ++i) {
    const SpeciesRow& r = kSpecies[i];
    Fish& f = s.species[static_cast<size_t>(i)];
    f.name = r.name;
    f.depthFrom = r.depthFrom;
    f.depthTo = r.depthTo;
    f.speed = r.speed;
    f.waveAmp = r.waveAmp;
    f.waveLength = r.waveLength;
    f.weight = r.weight;
    f.sheet = r.sheet;
    f.cellCol = r.cellCol;
    f.cellRow = r.cellRow;
    f.frameCount = r.frameCount;
    f.hookedCol = r.hookedCol;
    f.hookedRow = r.hookedRow;
    f.rarity = Rarity(i, s.tripNumber, s.Count(kLuckyCharm));
    f.dartStep = r.dartStep;
    f.value = r.value;
    f.armoured = r.armoured;
    f.minTrip = r.minTrip;
    f.electric = r.electric;
  }
  // The seabed pool gets the same clamp. The kinds are rebuilt only after the pool has been
  // cleared.
  s.seabedItems.assign(static_cast<size_t>(std::max<int16_t>(s.seabedCount, 0)), SeabedItem{});
  BuildSeabedKinds();
}

}  // namespace tw
