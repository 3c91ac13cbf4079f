// A game from trip to trip: judging a trip, the screen between trips, the
// shop, the ending, restart and the dialogs.
#include <algorithm>
#include <functional>

#include "tests/fixture.h"

namespace tw {
namespace {

bool Has(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

class FlowTest : public GameTest {
 protected:
  // Ends the running trip with these earnings once the clock is at 0.
  void FinishTrip(int32_t earnings) {
    PastBanner();
    st().tripClock = 0;
    st().tripEarnings = earnings;
    // The clock steps once a second; stop at the frame that ends the trip.
    for (int i = 0; i < 80 && !W(WindowId::splash).visible && game().RunningSequence() == Sequence::None; ++i)
      Frames(1);
  }
  const Window& W(WindowId id) { return game().ui[id]; }
  std::string Caption(WindowId id, const std::string& c) { return W(id).Find(c)->caption; }
  // Whether these sound calls start a tune.
  static bool StartsMusic(const std::vector<std::string>& log) {
    return std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("stream T", 0) == 0; });
  }
  void SetMusic(const char* window, int on) {
    game().Click(window, "Command1");
    game().SetCheck("opts", "mus_on", on);
    game().Click("opts", "Command2");
  }
};

TEST_F(FlowTest, AWonTripBanksTheMoneyUsesUpOneTripItemsAndOffersTheShop) {
  NewGame();
  for (int i : {kFishFood, kPearlCase, kRadar, kDepthCharge}) st().inventory[static_cast<size_t>(i)].count = 1;
  Sounds();
  FinishTrip(130);
  EXPECT_EQ(st().money, 130);
  EXPECT_EQ(st().Count(kFishFood), 0);
  EXPECT_EQ(st().Count(kPearlCase), 0);
  EXPECT_EQ(st().Count(kRadar), 1);
  EXPECT_EQ(st().Count(kDepthCharge), 1);
  EXPECT_EQ(W(WindowId::splash).tag, "1");
  EXPECT_TRUE(W(WindowId::splash).modal);
  EXPECT_TRUE(W(WindowId::Form1).visible);
  EXPECT_EQ(Caption(WindowId::splash, "cmdnew"), "GO SHOPPING");
  EXPECT_EQ(Caption(WindowId::splash, "cmdquit"), "GO FISHING");
  EXPECT_EQ(W(WindowId::splash).Find("Picture1")->picture, "welldone");
  EXPECT_TRUE(Has(Sounds(), "play applause.wav"));
  // No frame of the finished trip runs while the screen is up.
  const uint64_t frames = game().FramesRun();
  Frames(20);
  EXPECT_EQ(game().FramesRun(), frames);

  ASSERT_TRUE(game().Click("splash", "cmdquit"));  // GO FISHING
  EXPECT_TRUE(Has(Sounds(), "stop applause.wav"));
  EXPECT_FALSE(W(WindowId::splash).visible);
  EXPECT_EQ(st().tripNumber, 2);
  EXPECT_EQ(st().tripTarget, 220);
  EXPECT_EQ(st().fishCount, 12);  // the fish food was used up
  Frames(1);
  EXPECT_EQ(game().FramesRun(), frames + 1);
}

TEST_F(FlowTest, EarningsEqualToTheTargetWinAndOneLessLoses) {
  NewGame();
  FinishTrip(120);
  EXPECT_EQ(W(WindowId::splash).tag, "1");

  game().Click("splash", "cmdquit");
  st().money = 500;
  FinishTrip(219);
  EXPECT_EQ(W(WindowId::splash).tag, "3");
  EXPECT_EQ(st().money, 500);  // the lost trip's earnings are not banked
  EXPECT_EQ(Caption(WindowId::splash, "cmdnew"), "PLAY AGAIN");
  EXPECT_EQ(W(WindowId::splash).Find("Picture1")->picture, "gameover");

  st().inventory[kRadar].count = 1;
  ASSERT_TRUE(game().Click("splash", "cmdnew"));  // PLAY AGAIN
  EXPECT_EQ(st().tripNumber, 1);
  EXPECT_EQ(st().tripTarget, 120);
  EXPECT_EQ(st().money, 0);
  EXPECT_EQ(st().Count(kRadar), 0);
  EXPECT_EQ(W(WindowId::splash).height, 270);
}

TEST_F(FlowTest, TheTripWaitsForTheHarpoonAndTheChargeBeforeEnding) {
  NewGame();
  PastBanner();
  st().tripClock = 0;
  st().tripEarnings = 500;
  st().harpoonState = HarpoonState::Ascending;
  st().shockTime = 10000;  // keeps the harpoon where it is
  Frames(100);
  EXPECT_FALSE(W(WindowId::splash).visible);
  EXPECT_EQ(Caption(WindowId::Form1, "Label7"), "0");
  st().harpoonState = HarpoonState::Idle;
  st().shockTime = 0;
  st().chargeFuse = 5000;
  Frames(100);
  EXPECT_FALSE(W(WindowId::splash).visible);
  st().chargeFuse = 0;
  Frames(41);
  EXPECT_TRUE(W(WindowId::splash).visible);
}

TEST_F(FlowTest, TheClockCountsDownOnceASecondAndSoundsTheHornAtTheEnd) {
  NewGame();
  PastBanner();
  EXPECT_EQ(st().tripClock, 60);
  // The clock's last step was long ago, so it steps in the first frame after the banner.
  Frames(1);
  EXPECT_EQ(st().tripClock, 59);
  Frames(39);
  EXPECT_EQ(st().tripClock, 59);
  Frames(1);
  EXPECT_EQ(st().tripClock, 58);
  st().tripClock = 1;
  Sounds();
  Frames(40);
  EXPECT_EQ(st().tripClock, 0);
  EXPECT_TRUE(Has(Sounds(), "play horn.wav"));
}

TEST_F(FlowTest, WinningTheLastTripPlaysTheEnding) {
  NewGame();
  st().tripNumber = 19;
  game().StartTrip();
  ASSERT_EQ(st().tripTarget, 6240);
  st().money = 1000;
  st().totalFish = 42;
  Sounds();
  FinishTrip(6240);
  auto log = Sounds();
  EXPECT_TRUE(Has(log, "play fanfare.wav"));
  EXPECT_TRUE(Has(log, "free stream"));
  EXPECT_TRUE(W(WindowId::Form1).Find("wd1")->visible);
  // Frozen: the game takes no clicks while the words are on show.
  EXPECT_FALSE(game().Click("Form1", "Command3"));
  harness().Advance(4765, nullptr);
  EXPECT_FALSE(W(WindowId::splash).visible);
  harness().Advance(1, nullptr);
  EXPECT_EQ(W(WindowId::splash).tag, "4");
  EXPECT_FALSE(W(WindowId::Form1).visible);
  EXPECT_EQ(st().money, 7240);
  EXPECT_TRUE(Has(Sounds(), "stream end.mp3 once"));
  const Window& splash = W(WindowId::splash);
  EXPECT_FALSE(splash.Find("cmdnew")->visible);
  EXPECT_EQ(splash.Find("Label1")->caption, "Congratulations! You have beaten the game!");
  const std::pair<uint32_t, std::string> steps[] = {
      {3000,
       "After becoming a famous fisherman, you decide to retire to a small coastal village and write fishing books."},
      {5000,
       "Soon, your fame and glory attracts a lot of beautiful women, who regard you as an object of lust and desire."},
      {5000, "You are swarmed by a horde of spectacular ladies and live happily ever after!"},
      {4000, "Final money: 7240"},
      {3300, "Total fish caught: 42"},
      {3300, "Total stuff caught from the depths: 0"},
      {3300, "Thank you for playing!"},
  };
  for (const auto& [wait, text] : steps) {
    harness().Advance(wait - 1, nullptr);
    EXPECT_NE(splash.Find("Label1")->caption, text);
    harness().Advance(1, nullptr);
    EXPECT_EQ(splash.Find("Label1")->caption, text);
    EXPECT_FALSE(splash.Find("cmdnew")->visible);
  }
  harness().Advance(3000, nullptr);
  EXPECT_FALSE(splash.Find("Label1")->visible);
  EXPECT_TRUE(splash.Find("cmdnew")->visible);
  EXPECT_EQ(splash.Find("cmdnew")->caption, "PLAY AGAIN");
  EXPECT_EQ(splash.Find("cmdquit")->caption, "QUIT");
}

TEST_F(FlowTest, TheShopSellsWhatThePlayerCanPayFor) {
  NewGame();
  FinishTrip(1000);
  st().money = 300;
  ASSERT_TRUE(game().Click("splash", "cmdnew"));  // GO SHOPPING
  EXPECT_FALSE(W(WindowId::Form1).visible);
  EXPECT_TRUE(W(WindowId::Form2).visible);
  EXPECT_EQ(Caption(WindowId::Form2, "Label2"), "Your Money : 300");
  EXPECT_EQ(st().inventory[8].price, 150);

  game().Hover("Form2", "item(8)");
  EXPECT_EQ(Caption(WindowId::Form2, "Label1"), "K.A.P.O.W. (TM) Depth Charge");
  ASSERT_TRUE(game().Click("Form2", "item(8)"));
  EXPECT_EQ(Caption(WindowId::Form3, "Label3"), "Cost: 150");
  EXPECT_FALSE(game().Click("Form2", "item(4)"));  // behind the modal dialog
  ASSERT_TRUE(game().Click("Form3", "Command1"));
  game().Click("Form2", "item(8)");
  game().Click("Form3", "Command1");
  EXPECT_EQ(st().money, 0);  // exactly the price: it goes through
  EXPECT_EQ(st().Count(kDepthCharge), 2);
  EXPECT_TRUE(W(WindowId::Form2).Find("item(8)")->visible);
  game().Hover("Form2", "item(8)");
  EXPECT_EQ(Caption(WindowId::Form2, "Label1"), "K.A.P.O.W. (TM) Depth Charge (Already have 2 )");

  game().Click("Form2", "item(8)");
  game().Click("Form3", "Command1");
  EXPECT_TRUE(W(WindowId::msgbox).visible);
  EXPECT_EQ(W(WindowId::msgbox).caption, "The shopkeeper says...");
  EXPECT_TRUE(W(WindowId::Form3).visible);  // the dialog goes only once the words are answered
  EXPECT_EQ(st().Count(kDepthCharge), 2);
  ASSERT_TRUE(game().AnswerMessage(Answer::Ok));
  EXPECT_FALSE(W(WindowId::Form3).visible);

  st().money = 6000;
  game().Click("Form2", "item(2)");
  game().Click("Form3", "Command1");
  EXPECT_EQ(st().Count(kSteelHarpoon), 1);
  EXPECT_FALSE(W(WindowId::Form2).Find("item(1)")->visible);
  EXPECT_FALSE(W(WindowId::Form2).Find("item(2)")->visible);

  ASSERT_TRUE(game().Click("Form2", "Command2"));  // Go fishing!
  EXPECT_TRUE(W(WindowId::Form1).visible);
  EXPECT_FALSE(W(WindowId::Form2).visible);
  EXPECT_EQ(st().tripNumber, 2);
  EXPECT_EQ(st().harpoonSpeed, 16);
  EXPECT_EQ(W(WindowId::Form1).Find("List1")->lines,
            (std::vector<std::string>{"Meteor.Steel Harpoon", "Depth Charge x 2"}));
}

TEST_F(FlowTest, RestartAndQuitAskFirst) {
  NewGame();
  PastBanner();
  st().money = 77;
  ASSERT_TRUE(game().Click("Form1", "Command4"));
  EXPECT_EQ(Caption(WindowId::msgbox, "text"), "Do you want to restart the game?");
  const uint64_t frames = game().FramesRun();
  Frames(5);
  EXPECT_EQ(game().FramesRun(), frames);  // held while the question is open
  game().AnswerMessage(Answer::No);
  EXPECT_EQ(st().money, 77);
  Frames(1);
  EXPECT_EQ(game().FramesRun(), frames + 1);

  Sounds();
  game().Click("Form1", "Command4");
  game().AnswerMessage(Answer::Yes);
  const auto log = Sounds();
  EXPECT_TRUE(Has(log, "stop bomb_beep.wav"));
  EXPECT_TRUE(Has(log, "stop engine_moving.wav"));
  EXPECT_EQ(st().money, 0);
  EXPECT_EQ(st().tripNumber, 1);
  EXPECT_FALSE(st().clockRunning);

  game().Click("Form1", "Command3");
  game().AnswerMessage(Answer::No);
  EXPECT_FALSE(game().QuitRequested());
  game().Click("Form1", "Command3");
  game().AnswerMessage(Answer::Yes);
  EXPECT_TRUE(game().QuitRequested());
}

TEST_F(FlowTest, OptionsPauseTheGameAndDefaultsRestoreTheSettings) {
  NewGame();
  PastBanner();
  ASSERT_TRUE(game().Click("Form1", "Command1"));
  EXPECT_TRUE(st().paused);
  EXPECT_TRUE(W(WindowId::opts).modal);
  for (const char* o : {"sfx_on", "mus_on", "talk_on"}) game().SetCheck("opts", o, 0);
  game().SetCheck("opts", "aa_on", 1);
  EXPECT_FALSE(game().SfxOn());
  game().Click("opts", "Command1");  // DEFAULTS
  EXPECT_TRUE(game().SfxOn() && game().MusOn() && game().TalkOn() && !game().AaOn());
  game().Click("opts", "Command2");  // OK
  EXPECT_FALSE(st().paused);
  const uint64_t frames = game().FramesRun();
  Frames(1);
  EXPECT_EQ(game().FramesRun(), frames + 1);
}

TEST_F(FlowTest, TheGameWindowIsActivatedOnlyOnceTheHandlerHasFinished) {
  // PLAY AGAIN after a game lost with an engine: the new game owns none, so
  // no engine loop may start, and the jukebox starts over on track 1.
  NewGame();
  st().inventory[kOutboardEngine].count = 1;
  game().Click("Form1", "track(1)");
  FinishTrip(0);
  Sounds();
  ASSERT_TRUE(game().Click("splash", "cmdnew"));  // PLAY AGAIN
  auto log = Sounds();
  EXPECT_FALSE(Has(log, "play engine.wav"));
  EXPECT_FALSE(Has(log, "play engine_moving.wav"));
  EXPECT_TRUE(Has(log, "stream T1.mp3 loop"));
  EXPECT_TRUE(W(WindowId::Form1).Find("track(0)")->border);
  EXPECT_FALSE(W(WindowId::Form1).Find("track(1)")->border);
  game().Click("Form1", "Command1");
  game().Click("opts", "Command2");
  EXPECT_FALSE(Has(Sounds(), "play engine.wav"));

  // GO SHOPPING passes the game window by: the sea does not start and stop.
  FinishTrip(1000);
  Sounds();
  ASSERT_TRUE(game().Click("splash", "cmdnew"));
  log = Sounds();
  EXPECT_FALSE(Has(log, "play sea.wav"));
  EXPECT_TRUE(W(WindowId::Form2).visible);
}

TEST_F(FlowTest, MusicSwitchedOffStaysOffAtNewGameAndRestart) {
  SetMusic("splash", 0);
  Sounds();
  NewGame();
  EXPECT_FALSE(StartsMusic(Sounds()));
  for (int i = 0; i < 3; ++i) {
    const Control& track = *W(WindowId::Form1).Find("track(" + std::to_string(i) + ")");
    EXPECT_FALSE(track.border);
    EXPECT_FALSE(track.enabled);
  }
  PastBanner();
  game().Click("Form1", "Command4");
  game().AnswerMessage(Answer::Yes);  // RESTART
  EXPECT_FALSE(StartsMusic(Sounds()));
  EXPECT_FALSE(W(WindowId::Form1).Find("track(0)")->border);

  // Switched on again, the game window starts track 1.
  SetMusic("Form1", 1);
  EXPECT_TRUE(StartsMusic(Sounds()));
}

TEST_F(FlowTest, APauseCostsNoClockTime) {
  // The clock's second goes on after the pause from where it stood.
  struct Case {
    const char* how;
    std::function<void(Game&)> pause, resume;
  };
  const Case cases[] = {
      {"P twice", [](Game& g) { g.KeyPress('p'); }, [](Game& g) { g.KeyPress('P'); }},
      {"OPTIONS and OK", [](Game& g) { g.Click("Form1", "Command1"); }, [](Game& g) { g.Click("opts", "Command2"); }},
      {"HELP and OK", [](Game& g) { g.Click("Form1", "Command2"); }, [](Game& g) { g.Click("about", "Command1"); }},
      // The questions hold the trip as long as they are open; answered No,
      // it goes on as from a pause.
      {"RESTART and No", [](Game& g) { g.Click("Form1", "Command4"); }, [](Game& g) { g.AnswerMessage(Answer::No); }},
      {"QUIT and No", [](Game& g) { g.Click("Form1", "Command3"); }, [](Game& g) { g.AnswerMessage(Answer::No); }},
      {"QUIT and No during a pause, then P",
       [](Game& g) {
         g.KeyPress('p');
         g.Click("Form1", "Command3");
       },
       [](Game& g) {
         g.AnswerMessage(Answer::No);
         g.KeyPress('p');
       }},
  };
  NewGame();
  PastBanner();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const int16_t clock = st().tripClock;
    // Run to the frame in which the clock steps.
    for (int i = 0; i < 45 && st().tripClock == clock; ++i) Frames(1);
    ASSERT_EQ(st().tripClock, clock - 1);
    Frames(20);  // half a second into the next
    c.pause(game());
    Frames(200);
    EXPECT_EQ(st().tripClock, clock - 1);
    c.resume(game());
    Frames(19);
    EXPECT_EQ(st().tripClock, clock - 1);
    Frames(1);
    EXPECT_EQ(st().tripClock, clock - 2);
  }
}

TEST_F(FlowTest, ADialogOpenedDuringAPauseLeavesTheGamePausedAsTheScreenSays) {
  const std::pair<const char*, const char*> dialogs[] = {{"Command1", "opts"}, {"Command2", "about"}};
  NewGame();
  PastBanner();
  for (const auto& [button, dialog] : dialogs) {
    SCOPED_TRACE(dialog);
    game().KeyPress('p');
    Frames(1);
    ASSERT_TRUE(game().Click("Form1", button));
    ASSERT_TRUE(game().Click(dialog, std::string(dialog) == "opts" ? "Command2" : "Command1"));
    EXPECT_TRUE(st().paused);
    EXPECT_TRUE(W(WindowId::Form1).Find("Label8")->visible);
    const uint64_t frames = game().FramesRun();
    Frames(10);
    EXPECT_EQ(game().FramesRun(), frames);
    game().KeyPress('p');  // one P resumes
    EXPECT_FALSE(W(WindowId::Form1).Find("Label8")->visible);
    Frames(1);
    EXPECT_EQ(game().FramesRun(), frames + 1);
  }
}

TEST_F(FlowTest, AnExplosionEndsWithItsTrip) {
  // A charge explodes and the trip gives way: RESTART in the frame gap
  // before the blast, or the clock ending a won trip while the explosion
  // still fades. The next trip starts with no explosion: nothing caught,
  // nothing paid, nothing drawn over the banner.
  struct Case {
    const char* how;
    bool blastFirst;  // the blast has caught what it could in the old trip
    std::function<void()> next;
  };
  const Case cases[] = {
      {"RESTART, Yes", false,
       [this] {
         game().Click("Form1", "Command4");
         game().AnswerMessage(Answer::Yes);
       }},
      {"a won trip, GO FISHING", true,
       [this] {
         st().tripClock = 0;
         st().tripEarnings = 500;
         st().cashMessageTime = 0;
         st().lastClockTick = tick().now - 1000;
         Frames(1);
         ASSERT_EQ(W(WindowId::splash).tag, "1");
         game().Click("splash", "cmdquit");
       }},
  };
  NewGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    PastBanner();
    for (Fish& f : st().fishPool) f = Fish{};
    st().chargeFuse = 2;  // explodes in the next frame
    st().chargeX = 300;
    st().chargeDrop = 200;
    Frames(1);
    ASSERT_EQ(st().chargeFuse, 1);
    ASSERT_EQ(st().blastTime, 24);
    if (c.blastFirst) Frames(1);
    c.next();
    EXPECT_EQ(st().blastTime, 0);
    // A creature right where the blast would reach.
    Fish& f = st().fishPool[0];
    f.x = static_cast<int16_t>(st().blastX + 77 - st().cellWidth[f.sheet] / 2);
    f.y = static_cast<int16_t>(st().blastY + 77 - st().cellHeight[f.sheet] / 2);
    Sounds();
    Frames(30);
    EXPECT_FALSE(st().fishPool[0].landed);
    EXPECT_EQ(st().tripEarnings, 0);
    EXPECT_FALSE(Has(Sounds(), "play cash.wav"));
    game().Click("Form1", "Command4");
    game().AnswerMessage(Answer::Yes);
  }
}

TEST_F(FlowTest, RestartEndsAShockButTheNextTripOfAGameCarriesIt) {
  NewGame();
  PastBanner();
  st().shockTime = 60;
  st().shockFrame = 2;
  game().Click("Form1", "Command4");
  game().AnswerMessage(Answer::Yes);
  EXPECT_EQ(st().shockTime, 0);
  PastBanner();
  harness().SetKey(Key::Right, true);
  Frames(1);
  EXPECT_LT(st().harpoonAngle, 0);  // the player has the controls at once
  harness().SetKey(Key::Right, false);

  // Between the trips of one game the shock goes on where it stopped.
  FinishTrip(500);
  ASSERT_EQ(W(WindowId::splash).tag, "1");
  st().shockTime = 60;
  game().Click("splash", "cmdquit");
  EXPECT_EQ(st().shockTime, 60);
}

TEST_F(FlowTest, SoundInitialisationFailureShowsTheErrorAndEnds) {
  RecordingSoundOutput sound;
  sound.initOk = false;
  FakeTick tick;
  FakeKeys keys;
  SeededRandom random(1);
  Surfaces surfaces = LoadedSurfaces();
  Game g(Services{tick, keys, random, sound, surfaces, "."});
  EXPECT_FALSE(g.ProgramStart());
  EXPECT_FALSE(g.ui[WindowId::splash].visible);
  EXPECT_EQ(g.ui[WindowId::msgbox].caption, "Error");
  EXPECT_EQ(g.ui[WindowId::msgbox].Find("text")->caption, "Can't initialize digital sound system\r\n(error code: 23)");
  g.AnswerMessage(Answer::Ok);
  EXPECT_TRUE(g.QuitRequested());
}

}  // namespace
}  // namespace tw
