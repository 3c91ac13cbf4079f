/*
 * Holds the shop's seventeen items in catalogue order: each item's name, shop title, price and
 * description, the shop titles on their own, the one-trip rule and the engine test. Index i means
 * the same item in kCatalogue, kShopTitles and s.inventory, because InitItemCatalogue copies by
 * index and the shop dialogs read the description and price by the clicked item's number. The item
 * constants such as kDepthCharge must therefore follow this order.
 */
#include "shop/items.h"

#include "game/game.h"

namespace tw {

// The name is what the inventory carries. The purchase dialog shows the description and charges
// the price from the inventory's copy. The limit of three in the Depth Charge text matches the cap
// that ClickForm3 applies.
const CatalogueEntry kCatalogue[17] = {
    {"Outboard Engine", "BOOM BOOM (TM) Outboard Engine", 1300,
     "BOOM BOOM (TM) Outboard Engine - An affordable, fast engine that will make your boat gain the extra little speed "
     "needed to catch some fast, naughty fish."},
    {"Steel Harpoon", "Steel Harpoon", 1500,
     "Steel Harpoon - Now that's really helpful. This harpoon dives deeper down and adds some more return speed."},
    {"Meteor.Steel Harpoon", "Meteoric Steel Harpoon", 5800,
     "Meteoric Steel Harpoon - The zenith in harpoon technology, this model offers superb speed, range and...piercing. "
     "Catch a sea turtle!"},
    {"Radar", "Radar", 800, "Radar - What lies beneath? Find the answer with this radar."},
    {"Fish Food", "Fishimus Maximus (TM) Fish Food", 100,
     "Fishimus Maximus (TM) Fish Food - A delicious fish food that will make more fish appear. Good for 1 trip."},
    {"Vitamin Drink", "Fisher Power (TM) Vitamin Drink", 50,
     "Fisher Power (TM) Vitamin Drink - Just what you need to rotate your harpoon faster. No preservatives added! Good "
     "for 1 trip."},
    {"Magic Timer", "Magic Timer", 200,
     "Magic Timer - Legends say this timer is enchanted...or it's just marketing. Adds 20 seconds to your timer. Lasts "
     "for 1 trip."},
    {"Outboard Engine II", "BOOM BOOM (TM) Outboard Engine Mark II", 3600,
     "BOOM BOOM (TM) Outboard Engine Mark II - Is it a bird? Is it a plane? Or is it a super outboard engine? Maximum "
     "speed!"},
    {"Depth Charge", "K.A.P.O.W. (TM) Depth Charge", 150,
     "K.A.P.O.W. (TM) Depth Charge - Normally this should be illegal, but this is just a game so who cares anyway. Set "
     "it off and watch some fish fly. You can carry a maximum of 3 depth charges."},
    {"Harpoon Rewinder", "Harpoon Extra Rewinder", 1000,
     "Harpoon Extra Rewinder - Adds more return speed to your harpoon, and that's all."},
    {"Harpoon Returner", "Harpoon Insta-Returning Device", 2200,
     "Harpoon Insta-Returning Device - Tired of waiting your harpoon to return after a shot on the road to nowhere? "
     "Try this device! Also useful when you atch stuff and want your harpoon to ome back immediately."},
    {"Pirate Map", "McFraud's Pirate Map", 350,
     "McFraud's Pirate Map - Brought to you by McFraud, the #1 in map designs, this map will guide you to locations "
     "where many treasures possibly lurk. Don't ask why McFraud doesn't use the map to loot the depths himself. Good "
     "for 1 trip."},
    {"Debris Avoider", "Debris Avoider", 2000,
     "Debris Avoider - This peuliar device has the ability to distinguish valuable treasure from plain pieces of junk, "
     "avoiding the latter. Tehnology!"},
    {"Boat Stabilizer", "Boat Vertical Stabilizer", 600,
     "Boat Vertical Stabilizer - This advaned mehanism offers complete stabilization to your boat. No more \"ups and "
     "downs\". Useful for taking extra-precise shots."},
    {"Fridge", "BRR (TM) Portable Refridgerator", 250,
     "BRR (TM) Portable Refridgerator - Want to return home with more fresh stuff? Then try this handy, portable "
     "refridgerator. Adds more value to caught stuff (not treasures!). Lasts for 1 trip."},
    {"Lucky Charm", "McFraud's Lucky Charm", 500,
     "McFraud's Lucky Charm - Again, McFraud surprises us with this enhanted trinket. Makes some \"rare\" fish to "
     "appear more often. Also prevents you and dolphins from engaging into piercing sessions. Good for 1 trip."},
    {"Pearl Case", "Pearl Case", 250,
     "Pearl Case - What a lovely pearl case! It doubles the value of the pearl you're about to catch. Good for 1 "
     "trip."},
};

// Points at the catalogue's own titles, so they stay in step with kCatalogue, but a new item needs
// an entry here as well.
const char* const kShopTitles[17] = {kCatalogue[0].shopTitle,  kCatalogue[1].shopTitle,  kCatalogue[2].shopTitle,
                                     kCatalogue[3].shopTitle,  kCatalogue[4].shopTitle,  kCatalogue[5].shopTitle,
                                     kCatalogue[6].shopTitle,  kCatalogue[7].shopTitle,  kCatalogue[8].shopTitle,
                                     kCatalogue[9].shopTitle,  kCatalogue[10].shopTitle, kCatalogue[11].shopTitle,
                                     kCatalogue[12].shopTitle, kCatalogue[13].shopTitle, kCatalogue[14].shopTitle,
                                     kCatalogue[15].shopTitle, kCatalogue[16].shopTitle};

// Covers seven items. The Depth Charge is not among them, because its count falls by one as each
// charge is dropped.
bool IsOneTripItem(int item) {
  switch (item) {
    case kFishFood:
    case kVitaminDrink:
    case kMagicTimer:
    case kPirateMap:
    case kFridge:
    case kLuckyCharm:
    case kPearlCase: return true;
    default: return false;
  }
}

// Buying the second engine also sets the first to 1, so the sum can be 2; any sum above 0 counts
// as owning an engine.
bool OwnsEngine(const GameState& s) { return s.Count(kOutboardEngine) + s.Count(kOutboardEngine2) > 0; }

// Sets only the price and the name and leaves counts as they are, so calling it again, as
// LoadForm2 does, keeps what the player owns. s.inventory needs at least 17 slots.
void Game::InitItemCatalogue() {
  for (size_t i = 0; i < 17; ++i) {
    s.inventory[i].price = kCatalogue[i].price;
    s.inventory[i].name = kCatalogue[i].name;
  }
}

}  // namespace tw
