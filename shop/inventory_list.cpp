// The list of owned items beside the play field.
#include "game/game.h"

namespace tw {

void Game::RefreshItemList() {
  auto c = [this](int item) { return s.Count(item); };
  std::vector<std::string> lines;
  auto add = [&lines](bool show, const std::string& line) {
    if (show) lines.push_back(line);
  };
  // A superseded item is not listed: the second engine replaces the first,
  // the meteoric harpoon the steel one.
  add(c(kOutboardEngine2) == 0 && c(kOutboardEngine) == 1, "Outboard Engine");
  add(c(kMeteorHarpoon) == 0 && c(kSteelHarpoon) == 1, "Steel Harpoon");
  add(c(kMeteorHarpoon) == 1, "Meteor.Steel Harpoon");
  add(c(kRadar) == 1, "Radar");
  add(c(kFishFood) == 1, "Fish Food");
  add(c(kVitaminDrink) == 1, "Vitamin Drink");
  add(c(kMagicTimer) == 1, "Magic Timer");
  add(c(kOutboardEngine2) == 1, "Outboard Engine II");
  add(c(kDepthCharge) != 0, "Depth Charge x " + std::to_string(c(kDepthCharge)));
  add(c(kRewinder) == 1, "Harpoon Rewinder");
  add(c(kReturner) == 1, "Harpoon Returner");
  add(c(kPirateMap) == 1, "Pirate Map");
  add(c(kDebrisAvoider) == 1, "Debris Avoider");
  add(c(kStabilizer) == 1, "Boat Stabilizer");
  add(c(kFridge) == 1, "Fridge");
  add(c(kLuckyCharm) == 1, "Lucky Charm");
  add(c(kPearlCase) == 1, "Pearl Case");
  ui[WindowId::Form1]["List1"].lines = lines;
}

}  // namespace tw
