// The bank of sound effects, the jukebox and the sound of the game window.
#include "assets/sound/sound_bank_table.h"
#include "game/game.h"
#include "shop/items.h"

namespace tw {

namespace {

// A sound may run this many times the longest the table gives it (a
// replacement a little longer still plays); one far longer is no sound of
// ours, and decoding it would take the memory of a hundred.
constexpr double kLengthSlack = 2.0;

}  // namespace

void Game::LoadSoundBank() {
  SoundOutput& out = services_.sound;
  SoundBank& b = s.sounds;
  struct Entry {
    const char* file;
    uint32_t* handle;
    bool loop;
    double longest;
  };
  // The files and their handles are the sound table's (assets/sound/levels.txt).
#define TIDEWAKE_BANK_ENTRY(file, handle, loops, longest) {file, &b.handle, loops, longest},
  const Entry bank[] = {TIDEWAKE_SOUND_BANK(TIDEWAKE_BANK_ENTRY)};
#undef TIDEWAKE_BANK_ENTRY
  for (const Entry& e : bank) *e.handle = out.SampleLoad(MusicPath(e.file), e.loop, e.longest * kLengthSlack);
}

void Game::PlaySound(uint32_t sample) {
  if (SfxOn()) services_.sound.SamplePlay(sample);
}

void Game::StartMusic(const std::string& file, bool loop) {
  SoundOutput& out = services_.sound;
  out.StreamFree(s.musicStream);
  s.musicStream = out.StreamCreateFile(MusicPath(file));
  out.StreamPlay(s.musicStream, loop);
}

void Game::JukeboxClick(int track) {
  Window& form1 = ui[WindowId::Form1];
  const std::string name = "track(" + std::to_string(track) + ")";
  if (form1[name].border) return;  // already playing: not restarted
  for (int i = 0; i < 3; ++i) form1["track(" + std::to_string(i) + ")"].border = false;
  form1[name].border = true;
  services_.sound.ChannelStop(s.musicStream);
  StartMusic("T" + std::to_string(track + 1) + ".mp3", true);
}

void Game::ActivateForm1() {
  const bool engine = OwnsEngine(s);
  if (engine) {
    StopSound(s.sounds.sndEngine);
    StopSound(s.sounds.sndEngineMoving);
  }
  if (SfxOn()) {
    PlaySound(s.sounds.sndSea);
    if (engine) PlaySound(s.boatSpeed == 0 ? s.sounds.sndEngine : s.sounds.sndEngineMoving);
  } else {
    StopSound(s.sounds.sndSea);
    if (engine) {
      StopSound(s.sounds.sndEngine);
      StopSound(s.sounds.sndEngineMoving);
    }
  }
  Window& form1 = ui[WindowId::Form1];
  if (MusOn()) {
    bool anySelected = false;
    for (int i = 0; i < 3; ++i) {
      const std::string n = "(" + std::to_string(i) + ")";
      form1["track" + n].enabled = true;
      form1["disabled" + n].visible = false;
      anySelected |= form1["track" + n].border;
    }
    if (!anySelected) {
      form1["track(0)"].border = true;
      StartMusic("T1.mp3", true);
    }
  } else {
    for (int i = 0; i < 3; ++i) {
      const std::string n = "(" + std::to_string(i) + ")";
      form1["track" + n].enabled = false;
      form1["track" + n].border = false;
      form1["disabled" + n].visible = true;
      services_.sound.ChannelStop(s.musicStream);
    }
  }
}

void Game::DeactivateForm1() {
  StopSound(s.sounds.sndSea);
  if (OwnsEngine(s)) {
    StopSound(s.sounds.sndEngine);
    StopSound(s.sounds.sndEngineMoving);
  }
}

}  // namespace tw
