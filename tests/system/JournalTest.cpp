// The journal's writer and reader agree on every record: what a recording platform writes reads back as the same
// mouse reads and keys, and a journal the reader cannot use is named with the line where it goes wrong.
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "doubles/HeadlessPlatform.h"
#include "system/Journal.h"

namespace velmora {

// For gtest's messages; beside the type, where its lookup finds it.
void PrintTo(const InputEvent& e, std::ostream* out) {
  *out << "{" << static_cast<int>(e.kind) << ", " << e.code << "}";
}

namespace {

using Kind = InputEvent::Kind;

TEST(JournalTest, WhatARecordingPlatformWritesReadsBackAsTheSameReadsAndKeys) {
  test::TempDir dir;
  test::ManualClock clock(5000);
  const std::vector<InputEvent> keys = {{Kind::Character, 27},
                                        {Kind::KeyDown, VK_F5},
                                        {Kind::KeyDown, VK_TAB | kShiftHeld},
                                        {Kind::KeyUp, VK_LEFT},
                                        {Kind::AltKeyDown, VK_RETURN}};
  {
    auto owned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform& headless = *owned;
    auto recording = CreateRecordingPlatform(std::move(owned), dir.File("run.journal"));
    MessageQueue queue;
    Window window{queue, nullptr};
    recording->Pump()->Pump(window);  // from its first pump on, every key posted is journalled
    Post(window, keys[0]);            // before any read: replayed with the first
    MouseState state;
    headless.mouse.Move(3, -4);
    headless.mouse.Press();
    ASSERT_EQ(recording->Mouse()->GetDeviceState(state), S_OK);
    Post(window, keys[1]);  // heard after that read
    Post(window, keys[2]);
    clock.Advance(16);
    EXPECT_EQ(recording->FrameTime(), 5016u);
    headless.mouse.Release();
    ASSERT_EQ(recording->Mouse()->GetDeviceState(state), S_OK);
    Post(window, keys[3]);
    Post(window, {Kind::Redraw});  // the window's own: no key, not journalled
    Post(window, {Kind::Quit});
    Post(window, keys[4]);
  }  // the journal is closed with the platform
  std::ifstream in(dir.File("run.journal"));
  const JournalContents journal = ReadJournal(in);
  ASSERT_EQ(journal.error, "");
  ASSERT_EQ(journal.reads.size(), 2u);
  EXPECT_EQ(journal.reads[0].time, 5000u);
  EXPECT_EQ(journal.reads[0].dx, 3);
  EXPECT_EQ(journal.reads[0].dy, -4);
  EXPECT_TRUE(journal.reads[0].down);
  EXPECT_EQ(journal.reads[0].keysAfter, std::vector<InputEvent>(keys.begin(), keys.begin() + 3));
  EXPECT_EQ(journal.reads[1].time, 5016u);  // the frame's time
  EXPECT_FALSE(journal.reads[1].down);
  EXPECT_EQ(journal.reads[1].keysAfter, std::vector<InputEvent>(keys.begin() + 3, keys.end()));
}

TEST(JournalTest, CommentsAndBlankLinesAreSkippedAndKeysBeforeTheFirstReadGoWithIt) {
  std::istringstream in(
      "velmora-journal 1   # made by hand\n"
      "v 10 116\n"
      "\n"
      "   # a note\n"
      "m 16 1 2 1 # a read\r\n"
      "k 17 27\n"
      "m 32 0 0 0\n");
  const JournalContents journal = ReadJournal(in);
  ASSERT_EQ(journal.error, "");
  ASSERT_EQ(journal.reads.size(), 2u);
  EXPECT_EQ(journal.reads[0].time, 16u);
  EXPECT_TRUE(journal.reads[0].down);
  EXPECT_EQ(journal.reads[0].keysAfter, (std::vector<InputEvent>{{Kind::KeyDown, 116}, {Kind::Character, 27}}));
  EXPECT_EQ(journal.reads[1].time, 32u);
  EXPECT_TRUE(journal.reads[1].keysAfter.empty());
}

TEST(JournalTest, AJournalThatCannotBeReadIsNamedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  } const cases[] = {
      {"velmora-journal 1\nm 1000 2\n", "line 2: malformed journal record"},
      {"velmora-journal 1\nm 1000 0 0 0\nk 1001\n", "line 3: malformed journal record"},
      {"velmora-journal 1\n\n# a note\nx 1000 2\n", "line 4: unknown journal record \"x\""},
      {"velmora-journal 1\nm 1000 0 0 0\nkv 1000 2\n", "line 3: unknown journal record \"kv\""},
      {"velmora-journal 1\nk 1000 27\n", "the journal holds no mouse read"},
      {"velmora-journal 1\n", "the journal holds no mouse read"},
      {"m 1000 0 0 0\n", "line 1: not a journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    EXPECT_EQ(ReadJournal(in).error, c.error);
  }
  EXPECT_TRUE(IsJournalHeader("velmora-journal 1"));
  EXPECT_TRUE(IsJournalHeader("velmora-journal"));
  EXPECT_FALSE(IsJournalHeader(" velmora-journal 1"));
  EXPECT_FALSE(IsJournalHeader("# velmora-journal 1"));
  EXPECT_FALSE(IsJournalHeader("move 1 2"));
}

}  // namespace
}  // namespace velmora
