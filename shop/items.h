// The shop's catalogue: names, shop titles, prices and descriptions.
#pragma once

namespace tw {

struct GameState;

struct CatalogueEntry {
  const char* name;
  const char* shopTitle;
  int price;
  const char* description;
};

extern const CatalogueEntry kCatalogue[17];
extern const char* const kShopTitles[17];

// One-trip items, used up when a trip is won.
bool IsOneTripItem(int item);

// Either outboard engine: the boat then has its engine sound and picture.
bool OwnsEngine(const GameState& s);

}  // namespace tw
