// The shop between trips and its purchase dialog.
#include "game/game.h"
#include "shop/items.h"

namespace tw {

void Game::LoadForm2() {
  // A faint copy of every item stays on the shop's background, also where
  // the item's picture is later hidden.
  Surfaces& pics = surfaces();
  auto shop = pics.pictures.find("shop");
  Window& form2 = ui[WindowId::Form2];
  if (shop != pics.pictures.end()) {
    for (int i = 0; i < 17; ++i) {
      const Control& c = form2["item(" + std::to_string(i) + ")"];
      const auto item = pics.pictures.find("item" + std::to_string(i));
      if (item != pics.pictures.end()) AlphaBlend(shop->second, c.x, c.y, c.w, c.h, item->second, 0, 0, 50, 0, false);
    }
  }
  InitItemCatalogue();
}

void Game::ActivateForm2() {
  Window& form2 = ui[WindowId::Form2];
  for (int i = 0; i < 17; ++i) {
    const bool owned = i == kDepthCharge ? s.Count(i) == 3 : s.Count(i) != 0;
    form2["item(" + std::to_string(i) + ")"].visible = !owned;
  }
  form2["Label2"].caption = "Your Money : " + std::to_string(s.money);
}

void Game::ClickForm2(const std::string& control) {
  if (control.rfind("item(", 0) == 0) {
    const int i = TagNumber(control.substr(5));
    if (i < 0 || i > 16) return;
    Window& form3 = ui[WindowId::Form3];
    form3["Label2"].caption = kCatalogue[i].description;
    form3["Label3"].caption = "Cost: " + std::to_string(s.inventory[static_cast<size_t>(i)].price);
    form3["Label4"].caption = "Your money: " + std::to_string(s.money);
    form3.tag = std::to_string(i);
    ShowWindow(WindowId::Form3, true);
  } else if (control == "Command2") {  // Go fishing!
    ShowWindow(WindowId::Form1, false);
    HideWindow(WindowId::Form2);
    StartTrip();
  }
}

void Game::ClickForm3(const std::string& control) {
  Window& form3 = ui[WindowId::Form3];
  if (control == "Command1") {  // BUY
    const int k = TagNumber(form3.tag);
    if (k < 0 || k > 16) return;
    ShopItem& item = s.inventory[static_cast<size_t>(k)];
    if (s.money < item.price) {
      // The dialog stays behind the shopkeeper's words until they are answered.
      ShowMessage("Get some money, will ya?", "The shopkeeper says...", false, MsgAction::Shopkeeper);
      return;
    }
    PlaySound(s.sounds.sndCash);
    s.money -= item.price;
    ui[WindowId::Form2]["Label2"].caption = "Your Money : " + std::to_string(s.money);
    if (k != kDepthCharge) item.count = 1;
    if (k == kDepthCharge && item.count < 3) item.count = static_cast<uint8_t>(item.count + 1);
    // The better engine and harpoon come with the plain ones.
    if (k == kOutboardEngine2) s.inventory[kOutboardEngine].count = 1;
    if (k == kMeteorHarpoon) s.inventory[kSteelHarpoon].count = 1;
    HideWindow(WindowId::Form3);       // the shop, active again, hides what is now owned
  } else if (control == "Command2") {  // CANCEL
    HideWindow(WindowId::Form3);
  }
}

}  // namespace tw
