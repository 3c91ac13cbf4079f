// The bank of sound effects, the jukebox and the sound of the game window.
#include "game/game.h"
#include "shop/items.h"

namespace tw {

void Game::LoadSoundBank() {
  SoundOutput& out = services_.sound;
  SoundBank& b = s.sounds;
  struct Entry {
    const char* file;
    uint32_t* handle;
    bool loop;
  };
  const Entry bank[] = {
      {"harp_fire.wav", &b.sndHarpFire[0], false},
      {"harp_fire2.wav", &b.sndHarpFire[1], false},
      {"harp_fire3.wav", &b.sndHarpFire[2], false},
      {"boom.wav", &b.sndBoom, false},
      {"bomb_beep.wav", &b.sndBombBeep, false},
      {"sea.wav", &b.sndSea, true},
      {"cash.wav", &b.sndCash, false},
      {"dolphin_caught.wav", &b.sndDolphinCaught, false},
      {"engine.wav", &b.sndEngine, true},
      {"engine_moving.wav", &b.sndEngineMoving, true},
      {"boing.wav", &b.sndBoing, false},
      {"hit.wav", &b.sndHit, false},
      {"harp.wav", &b.sndHarp, false},
      {"outwater.wav", &b.sndOutWater, false},
      {"hit_simple.wav", &b.sndHitSimple, false},
      {"splash.wav", &b.sndSplash, false},
      {"applause.wav", &b.sndApplause, false},
      {"boo.wav", &b.sndBoo, false},
      {"volt.wav", &b.sndVolt, false},
      {"horn.wav", &b.sndHorn, false},
      {"fanfare.wav", &b.sndFanfare, false},
      {"ESB001.wav", &b.sndEsb001, false},
      {"STW03.wav", &b.sndStw03, false},
  };
  for (const Entry& e : bank) *e.handle = out.SampleLoad(MusicPath(e.file), e.loop);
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
