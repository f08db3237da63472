#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "sound/SoundSet.h"

namespace velmora {
namespace {

struct SoundFixture {
  ManualAudio audio;
  SoundSet set{&audio};
  void Complete(const std::string& file, int32_t code = EC_COMPLETE) {
    ASSERT_TRUE(audio.Raise(static_cast<size_t>(audio.Find(file)), code)) << file;
    set.HandleEvents();
  }
};

TEST(SoundSetTest, RepeatLimitsReplayThroughFreshGraphs) {
  SoundFixture f;
  SoundPlayer* twice = f.set.Play("two.wav", 2);
  f.set.Play("loop.wav", -1);
  ASSERT_NE(twice, nullptr);
  for (int i = 0; i < 2; ++i) f.Complete("two.wav");
  EXPECT_EQ(twice->Replays(), 2);
  EXPECT_EQ(f.set.Count(), 2u);
  f.Complete("two.wav");  // third play ends: removed
  EXPECT_EQ(f.set.Count(), 1u);
  for (int i = 0; i < 5; ++i) f.Complete("loop.wav");
  EXPECT_EQ(f.set.Count(), 1u);
  EXPECT_EQ(f.set.Players().front()->Replays(), 5);
  EXPECT_EQ(f.audio.Count(), 3u + 6u);  // one graph per play
  EXPECT_EQ(f.audio.LiveCount(), 1u);
  EXPECT_TRUE(f.audio.At(static_cast<size_t>(f.audio.Find("loop.wav"))).running);
}

TEST(SoundSetTest, OneShotsRemoveOnlyThemselvesAndOtherEventsChangeNothing) {
  SoundFixture f;
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) f.set.Play(name, 0);
  f.Complete("b.wav", 2);  // not a completion
  EXPECT_EQ(f.set.Count(), 4u);
  f.Complete("c.wav");  // middle
  f.Complete("a.wav");  // head
  f.Complete("d.wav");  // tail
  ASSERT_EQ(f.set.Count(), 1u);
  EXPECT_EQ(f.set.Players().front()->FileName(), "b.wav");
  f.Complete("b.wav", EC_USERABORT);
  EXPECT_EQ(f.set.Count(), 0u);
}

TEST(SoundSetTest, DestroyingTheSetSilencesEverything) {
  ManualAudio audio;
  {
    SoundSet set(&audio);
    set.Play("amb.wav", -1);
    set.Play("door.wav", 0);
  }
  EXPECT_EQ(audio.LiveCount(), 0u);
  audio.failCreate = true;
  SoundSet set(&audio);
  EXPECT_EQ(set.Play("x.wav", 0), nullptr);  // no graph: nothing kept
  EXPECT_EQ(set.Count(), 0u);
}

// A 16-bit mono PCM .wav of `ms` milliseconds of a square wave.
std::vector<uint8_t> Wav(int ms) {
  const uint32_t samples = 44100u * static_cast<uint32_t>(ms) / 1000u, data = samples * 2;
  std::vector<uint8_t> w;
  auto u32 = [&w](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&w](uint16_t v) { w.push_back(static_cast<uint8_t>(v)), w.push_back(static_cast<uint8_t>(v >> 8)); };
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  u32(36 + data);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  u32(data);
  for (uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 8000 : static_cast<uint16_t>(-8000));
  return w;
}

TEST(SoundSetTest, RealMixerCompletionsReachThePoll) {
  test::TempDir dir;
  test::WriteBytes(dir.File("beep.wav"), Wav(200));
  auto wav = Wav(200);
  test::WriteBytes(dir.File("empty.wav"), {});
  test::WriteBytes(dir.File("truncated.wav"), std::vector<uint8_t>(wav.begin(), wav.begin() + 30));
  auto lying = wav;
  lying[40] = 0xFF, lying[41] = 0xFF, lying[42] = 0xFF, lying[43] = 0x7F;  // data size far past the end
  test::WriteBytes(dir.File("lying.wav"), lying);

  auto audio = CreateMixerAudio();
  SoundSet set(audio.get());
  for (const char* bad : {"missing.wav", "empty.wav", "truncated.wav", "lying.wav"}) set.Play(dir.File(bad).c_str(), 0);
  set.Play(dir.File("beep.wav").c_str(), 0);
  auto beepPlaying = [&set] {
    for (const auto& p : set.Players())
      if (p->FileName().find("beep") != std::string::npos) return true;
    return false;
  };

  // Wait for the real audio thread, generously; no timing is asserted.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (beepPlaying() && std::chrono::steady_clock::now() < deadline) {
    set.HandleEvents();  // as the location does once a frame
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The beep completed and was removed; files that cannot be decoded stay silent in the set. (SDL reads a
  // .wav whose header overstates its data up to the end of the file, so that one may play and complete too.)
  EXPECT_FALSE(beepPlaying());
  EXPECT_GE(set.Count(), 3u);
}

TEST(SoundSetTest, ANameLongerThan259CharactersIsRefusedNotCut) {
  SoundFixture f;
  const std::string fits(kMaxSoundName, 'a'), tooLong = std::string(kMaxSoundName, 'b') + ".wav";
  f.set.Play(fits.c_str(), 0);
  f.set.Play(tooLong.c_str(), 0);
  ASSERT_EQ(f.audio.Count(), 2u);
  EXPECT_EQ(f.audio.At(0).file, fits);
  EXPECT_TRUE(f.audio.At(0).rendered);
  EXPECT_FALSE(f.audio.At(1).rendered);  // nothing plays, least of all the first 259 characters of the name
  EXPECT_FALSE(f.audio.At(1).running);
}

TEST(SoundSetTest, ManySoundsInOneFrameAndDestructionWhilePlaying) {
  test::TempDir dir;
  test::WriteBytes(dir.File("tick.wav"), Wav(2000));  // long enough that none ends while the others start
  auto audio = CreateMixerAudio();
  {
    // Every one of them gets a channel of its own and starts (eight channels is all the mixer begins with).
    std::vector<std::unique_ptr<MediaGraph>> graphs;
    for (int i = 0; i < 256; ++i) {
      graphs.push_back(audio->CreateGraph());
      ASSERT_EQ(graphs.back()->RenderFile(dir.File("tick.wav").c_str()), S_OK);
      ASSERT_EQ(graphs.back()->Run(), S_OK) << i;
    }
  }
  {
    SoundSet set(audio.get());
    for (int i = 0; i < 256; ++i) ASSERT_NE(set.Play(dir.File("tick.wav").c_str(), i % 2 ? 0 : -1), nullptr);
  }  // destroyed while playing
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SoundSetTest, DiskDriverRecordsTheSound) {
  test::TempDir dir;
  test::WriteBytes(dir.File("tone.wav"), Wav(300));
  const std::string out = dir.File("mixed.raw");
  test::SetEnv("SDL_AUDIODRIVER", "disk");
  test::SetEnv("SDL_DISKAUDIOFILE", out.c_str());
  {
    auto audio = CreateMixerAudio();
    SoundSet set(audio.get());
    set.Play(dir.File("tone.wav").c_str(), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (set.Count() > 0 && std::chrono::steady_clock::now() < deadline) {
      set.HandleEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(set.Count(), 0u);  // the completion reached the poll
  }
  test::SetEnv("SDL_AUDIODRIVER", "dummy");
  std::ifstream in(out, std::ios::binary);
  std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
  size_t loud = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    loud += s > 4000 || s < -4000;
  }
  EXPECT_GT(loud, 10000u) << bytes.size() << " bytes written";
}

}  // namespace
}  // namespace velmora
