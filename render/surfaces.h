// Every picture surface of the game, loaded from the artwork and completed
// the way the game window's load step does: mirrored creature sheets, masks
// and prepared colour data made once.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "render/imaging.h"

namespace tw {

struct Surfaces {
  Surface bbuffer;                 // the play field, 640 x 512
  std::array<Surface, 4> sprites;  // small sheet, mirrored, big sheet, mirrored
  std::array<Surface, 4> spritemask;
  std::array<Surface, 4> spritedata;
  Surface sh, shmask, shdata;           // the clam, 9 frames of 96 x 96
  Surface shtop, shtopmask, shtopdata;  // its lid alone
  Surface engine, enginemask, enginedata;
  Surface nik, nikmask, nikpr;  // the player (nik gets pupils every frame)
  Surface nik_el, nik_elmask;   // the player electrocuted
  Surface eye, eyemask;
  Surface bo, bomask;  // the boat
  Surface harp;        // keyed by pure blue
  Surface harhandl, harhandl_elec;
  Surface waves, wavemask;
  Surface glit;
  std::array<Surface, 2> bomb;
  Surface ex;
  Surface flare, fmask;
  Surface fog, fogmask;
  LayerCache fogOverSea;  // the fading band over the untouched sea, made once
  Surface panel;          // the catch-message bubbles
  Surface bar;            // the trip banner plate
  // Pictures of the other windows, by name: every picture of the list that
  // no surface of the play field shows (title, help, shop, the items, ...).
  std::map<std::string, Surface> pictures;
};

// Where a surface of the play field gets its pixels.
enum class SurfaceSource {
  Picture,    // the picture of the list named `from`
  Mirror,     // the surface `from` turned left to right
  KeyMask,    // white where the surface `from` is not magenta, black where it is
  WhiteMask,  // the mask the "white" picture `from` is drawn with
  Data,       // the colours of the surface `from`, prepared for masked copies
  Made,       // made by the game itself (plain colours, drawn on at run time)
};

// One surface of the play field.
struct SurfaceEntry {
  const char* name;  // as the tools and tests call it
  Surface& (*of)(Surfaces&);
  SurfaceSource source;
  const char* from;  // a picture's name or a surface's; "" for a made one
};

// Every surface of the play field, each once, in the order they are made:
// what loads the pictures, what prepares the sheets at build time and what
// draws the field at the screen's size all read this one table.
const std::vector<SurfaceEntry>& SurfaceTable();

// The table's surface of that name (a logic_error for a name it lacks).
Surface& SurfaceNamed(Surfaces& s, const std::string& name);
const Surface& SurfaceNamed(const Surfaces& s, const std::string& name);

// The picture a surface shows at any size, following mirrors and prepared
// colours back to it: its name and whether it is turned left to right.
// Empty for masks and made surfaces.
std::pair<std::string, bool> PictureShownBy(const SurfaceEntry& entry);

// One line of the picture list.
struct PictureEntry {
  std::string name;
  int width = 0;
  int height = 0;
  std::string mode;
  std::vector<std::string> files;
};

// The picture list compiled into the program.
std::vector<PictureEntry> PictureList();

// Draws one picture as the list describes it. `folder` holds the SVG files
// (the compiled-in ":/art" by default); `shop` is the shop scene, needed for
// the item pictures. A missing file leaves a plain placeholder. `mask`, when
// given, receives the black/white mask of a "white" picture.
Surface RenderPicture(const PictureEntry& entry, const std::string& folder, const Surface* shop,
                      Surface* mask = nullptr);

// Runs `draw` where it depends on nothing drawn before it. Qt keeps its
// font engines and their glyph caches per thread, and a thread that has
// written the game's words draws the pictures' lettering with slightly
// different edges from then on (and not every time). So the pictures are
// drawn from their vectors only on threads that draw nothing else: on this
// one if it is such a thread (see PicturesOnlyThread), else on a thread of
// its own, waited for.
void DrawApart(const std::function<void()>& draw);

// A thread that draws nothing but pictures, running `work`.
std::thread PicturesOnlyThread(std::function<void()> work);

// One picture of the list as drawn, with the mask of a "white" picture
// (null otherwise).
struct DrawnPicture {
  std::string name;
  Surface picture;
  Surface mask;
};

// Draws every picture of the list, in the list's order.
std::vector<DrawnPicture> DrawPictures(const std::string& folder = ":/art");

// The creature sheets' mirrored copies (sprites1, sprites3) and the key
// masks of the magenta sheets (NAME.keymask), with the picture each is made
// from, in the order DeriveSheets gives them.
std::vector<std::pair<std::string, std::string>> DerivedSheetNames();

// Those images, made from the drawn pictures as AssembleSurfaces makes them.
std::vector<DrawnPicture> DeriveSheets(const std::vector<DrawnPicture>& drawn);

// Completes the surfaces from the drawn pictures: mirrored sheets, masks and
// prepared colour data. What `derived` holds (see DeriveSheets) is taken as
// it is instead of being made again.
void AssembleSurfaces(Surfaces& out, const std::vector<DrawnPicture>& drawn,
                      const std::vector<DrawnPicture>& derived = {});

// Draws every picture from the artwork and assembles the surfaces.
void LoadSurfaces(Surfaces& out, const std::string& folder = ":/art");

// Fonts: "Comic Sans MS" is drawn with Comic Neue. Call once after the
// application object exists.
void RegisterGameFonts();

}  // namespace tw
