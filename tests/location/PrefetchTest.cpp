// Pictures decoded ahead of a move, and shown only while their files are unchanged.
#include "location/LocationFixture.h"

namespace velmora {
namespace {

using test::Coded;
using test::Hot;
using test::LocationFixture;

// Changes a picture's pixels in place and gives the file its old time back: to the game it is the same file, so
// a copy decoded before shows the old pixels, and only it can.
void RewriteKeepingIdentity(const char* name, uint32_t colour) {
  const auto when = std::filesystem::last_write_time(name);
  ImageInfo info;
  PixelBuffer px;
  ASSERT_TRUE(LoadPictureFromFile(name, info, px));
  std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(-4, std::ios::end);
  const char bytes[4] = {static_cast<char>(colour), static_cast<char>(colour >> 8), static_cast<char>(colour >> 16),
                         static_cast<char>(colour >> 24)};
  file.write(bytes, 4);
  file.close();
  std::filesystem::last_write_time(name, when);
}

// Arriving at a node decodes the pictures its hotspots lead to; the move then shows one without reading it again.
TEST(LocationPrefetchTest, AMoveToANeighbourShowsItsPictureDecodedAhead) {
  LocationFixture f;
  f.loc->Prefetcher()->WaitIdle();
  // Node 8's picture: its file now holds another colour in its last pixel, but looks unchanged.
  RewriteKeepingIdentity("q.dds", 0xFFFF0000u);
  f.Click(220, 350);
  ASSERT_EQ(f.Node(), 8u);
  f.Frame(16);
  EXPECT_EQ(f.Pixel(512, 400), 0xFF336699u);
  EXPECT_EQ(f.loc->View()->Picture().GetSurface()->Pixels().At(2047, 769), 0xFF336699u);  // the copy made ahead
}

// A picture replaced, rewritten or deleted after it was decoded ahead is never shown as it was: the move loads
// it as without a prefetch, and a deleted one is named.
TEST(LocationPrefetchTest, APictureChangedAfterItWasDecodedIsLoadedAgain) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "deleted" : "rewritten");
    LocationFixture f;
    f.loc->Prefetcher()->WaitIdle();
    if (deleted)
      std::filesystem::remove("q.dds");
    else
      test::WriteDdsArgb("q.dds", 2048, 770, [](uint32_t, uint32_t) { return 0xFF00AA00u; });
    testing::internal::CaptureStderr();
    f.Click(220, 350);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(f.Node(), 8u);
    f.Frame(16);
    if (deleted) {
      EXPECT_NE(f.Pixel(512, 400), 0xFF336699u);
      EXPECT_NE(said.find("q.dds"), std::string::npos) << said;
    } else {
      EXPECT_EQ(f.Pixel(512, 400), 0xFF00AA00u);
    }
  }
}

// The game starts decoding its first picture before the window exists; the location then shows that copy. Room.X
// node 8's picture is q.dds (node 7's is p.dds): the start node's picture is the one decoded.
TEST(LocationPrefetchTest, TheStartPictureIsDecodedBeforeTheLocationLoads) {
  LocationFixture f;
  std::unique_ptr<PicturePrefetcher> early = PrefetchStartPicture("Room.X", 8);
  early->WaitIdle();
  RewriteKeepingIdentity("q.dds", 0xFFFF0000u);
  f.loc->AdoptPrefetcher(std::move(early));
  f.loc->Load("Room.X", 8, 512);
  f.Frame(16);
  EXPECT_EQ(f.Pixel(512, 400), 0xFF336699u);
  EXPECT_EQ(f.loc->View()->Picture().GetSurface()->Pixels().At(2047, 769), 0xFF336699u);  // the early copy
  // A start file that cannot be read wants nothing: the location's own load then says what is wrong.
  EXPECT_NO_THROW(PrefetchStartPicture("Missing.X", 7)->WaitIdle());
}

TEST(PrefetcherTest, KeepsWhatIsWantedAndHandsEachPictureOverOnce) {
  test::TempDir dir;
  test::ScopedCwd cwd(dir.path);
  test::WriteDdsArgb("a.dds", 64, 32, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
  test::WriteDdsArgb("b.dds", 64, 32, [](uint32_t, uint32_t) { return 0xFF123456u; });
  test::WriteDdsArgb("big.dds", 1024, 1024, [](uint32_t, uint32_t) { return 0xFF000000u; });
  std::ofstream("broken.dds") << "DDS not really";
  PicturePrefetcher prefetcher(3, 2u << 20);                     // three pictures, 2 MB: big.dds (4 MB) never fits
  prefetcher.Want({"a.dds", "b.dds", "big.dds", "broken.dds"});  // the fourth is past the limit of three
  prefetcher.WaitIdle();
  std::optional<DecodedPicture> a = prefetcher.Take("a.dds");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->info.width, 64u);
  EXPECT_EQ(a->pixels.At(5, 7), 0xFF000507u);
  EXPECT_FALSE(prefetcher.Take("a.dds").has_value()) << "handed over once";
  EXPECT_FALSE(prefetcher.Take("big.dds").has_value()) << "over the budget";
  EXPECT_FALSE(prefetcher.Take("broken.dds").has_value()) << "never wanted within the limit";
  prefetcher.Want({"broken.dds"});  // b.dds is no longer wanted: dropped
  prefetcher.WaitIdle();
  EXPECT_FALSE(prefetcher.Take("b.dds").has_value());
  EXPECT_FALSE(prefetcher.Take("broken.dds").has_value()) << "a picture that cannot be decoded";
  prefetcher.Want({"b.dds", "../b.dds"});  // names outside the folder are never read
  prefetcher.WaitIdle();
  EXPECT_EQ(prefetcher.Take("b.dds")->pixels.At(0, 0), 0xFF123456u);
  EXPECT_FALSE(prefetcher.Take("../b.dds").has_value());
}

}  // namespace
}  // namespace velmora
