// Data Dragon assets: keys, queueing and the cache with an injected clock,
// the PNG conversion on PNGs made here, and the asset task against the Data
// Dragon simulator (tools/sim/ddragon_sim.py).
#include "overlay/assets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "overlay/png_image.h"
#include "panel/painter.h"
#include "panel/recording_canvas.h"
#include "support/prerequisite.h"
#include "support/sim_env.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qv {
namespace {

using namespace std::chrono_literals;

// ---- PNGs made in the test ------------------------------------------------

struct rgba {
  // Four single bytes in this order, with no padding: encodePng hands the whole vector to stb as
  // packed four-channel data, so a reordered or widened field would change every test image.
  std::uint8_t R, G, B, A;
};

// The pixels run row by row from the top. The caller must supply width * height of them, because
// stb reads that many without knowing the vector's size.
std::string encodePng(int width, int height, const std::vector<rgba>& pixels) {
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(reinterpret_cast<const unsigned char*>(pixels.data()), width * 4,
                                             width, height, 4, &length);
  std::string out(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length));
  // stb allocated this buffer and leaves it to the caller; the string above already holds its own
  // copy.
  STBIW_FREE(png);
  return out;
}

std::string solidPng(int width, int height, rgba colour) {
  return encodePng(width, height, std::vector<rgba>(static_cast<std::size_t>(width) * height, colour));
}

// The CRC-32 that PNG puts at the end of each chunk, computed bit by bit without a table.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Builds one PNG chunk by hand, for files the stb writer would not produce. The length counts the
// data alone, while the CRC covers the kind and the data.
std::string chunk(std::string_view kind, std::string_view data) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string body = std::string(kind) + std::string(data);
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
}

// The bytes of output pixel (row, column): blue, green, red, zero.
std::vector<int> pixelAt(const std::vector<std::uint8_t>& bits, int row, int column) {
  // Rows are 64 pixels of four bytes, so pixel (17, 40) starts at byte (17 * 64 + 40) * 4 = 4512.
  // There is no range check; check the size of the bits before calling.
  const std::size_t at = (static_cast<std::size_t>(row) * 64 + column) * 4;
  return {bits[at], bits[at + 1], bits[at + 2], bits[at + 3]};
}
const std::vector<int> kBackground = {0x1E, 0x15, 0x13, 0};

// Fills all the bytes with one value, so two images compare equal only when their tints match.
std::vector<std::uint8_t> goodBits(std::uint8_t tint) {
  std::vector<std::uint8_t> bits(kOverlayImageBytes, tint);
  return bits;
}

// ---- keys, queue and cache -------------------------------------------------

TEST(AssetKeys, PatternAndVersion) {
  for (const char* key : {"champion/Ahri", "champion/MonkeyKing", "champion/Kaisa2", "item/3074", "item/0"}) {
    EXPECT_TRUE(isAssetKey(key)) << key;
  }
  // A key becomes part of a download path, so the refused ones include slashes and dots that would
  // climb out of it, percent escapes, and trailing blanks or newlines.
  for (const char* key : {"champion/Kai'Sa", "item/30a4", "item/3074x", "champion/", "item/", "", "champion",
                          "Champion/Ahri", "item/-1", "champion/Ahri ", "champion/Ahri\n", "champion/../item/1",
                          "champion/Ahri.png", "spell/Flash", "champion/Ahr%69"}) {
    EXPECT_FALSE(isAssetKey(key)) << key;
  }
  // Exactly three groups of digits, none empty, with nothing before or after them.
  for (const char* v : {"16.21.1", "0.0.0", "123.45.6789"}) EXPECT_TRUE(isAssetVersion(v)) << v;
  for (const char* v : {"lolpatch_16.22", "16.21", "16.21.1.2", "16..1", ".16.21.1", "16.21.1.", "16.21.x", "",
                        "16.21.1 ", "v16.21.1"}) {
    EXPECT_FALSE(isAssetVersion(v)) << v;
  }
}

// The cache asks the lambda for the time and the lambda reads now_ at that moment, so a test moves
// time on by adding to now_, without sleeping.
class AssetCache : public ::testing::Test {
 protected:
  overlayAssets assets{[this] { return now_; }};
  steadyTime now_ = steadyTime{} + 1000h;
};

TEST_F(AssetCache, InvalidKeysAreNeverQueued) {
  for (const char* key : {"champion/Kai'Sa", "item/30a4"}) {
    // Empty bits alone prove little, since a valid key still waiting gives the same answer; the
    // queued mark and the queue size tell the two apart.
    EXPECT_TRUE(assets.queueOverlayImage(key).Bits.empty());
    EXPECT_FALSE(assets.isQueued(key));
  }
  EXPECT_EQ(assets.imageQueue().size(), 0u);
}

TEST_F(AssetCache, AKeyIsQueuedOnceUntilItsDownloadEnds) {
  EXPECT_TRUE(assets.queueOverlayImage("champion/Ahri").Bits.empty());
  EXPECT_TRUE(assets.queueOverlayImage("champion/Ahri").Bits.empty());
  EXPECT_EQ(assets.imageQueue().size(), 1u);
  EXPECT_TRUE(assets.isQueued("champion/Ahri"));

  ASSERT_EQ(assets.imageQueue().tryReceive(), "champion/Ahri");
  // Storing the result ends the wait: the queued mark goes, and the next request returns the bits
  // instead of queueing the key again.
  assets.storeImage("champion/Ahri", goodBits(7));
  EXPECT_FALSE(assets.isQueued("champion/Ahri"));
  EXPECT_EQ(assets.queueOverlayImage("champion/Ahri").Bits, goodBits(7));
  EXPECT_EQ(assets.imageQueue().size(), 0u);
}

TEST_F(AssetCache, AFullQueueDropsTheKeyUntilTheNextPaint) {
  // The queue holds 96 keys, so items 0 to 95 fill it exactly.
  for (int i = 0; i < 96; ++i) (void)assets.queueOverlayImage("item/" + std::to_string(i));
  EXPECT_EQ(assets.imageQueue().size(), 96u);
  (void)assets.queueOverlayImage("item/96");
  // A key that did not fit must not be marked as queued, or later paints would take it for waiting
  // and it would never be fetched.
  EXPECT_FALSE(assets.isQueued("item/96"));
  EXPECT_EQ(assets.imageQueue().size(), 96u);

  (void)assets.imageQueue().tryReceive();
  (void)assets.queueOverlayImage("item/96");
  EXPECT_TRUE(assets.isQueued("item/96"));
}

TEST_F(AssetCache, AFailureIsRetriedAfterSixtySecondsAGoodImageNever) {
  (void)assets.queueOverlayImage("champion/Garbage");
  (void)assets.imageQueue().tryReceive();
  // Empty bits record a failed download; the time of this call starts the retry delay.
  assets.storeImage("champion/Garbage", {});
  assets.storeImage("champion/Ahri", goodBits(1));

  now_ += 30s;
  EXPECT_TRUE(assets.queueOverlayImage("champion/Garbage").Bits.empty());
  EXPECT_EQ(assets.imageQueue().size(), 0u);
  // 30 s + 31 s = 61 s since the failure, just past the limit, so this request queues the key
  // again.
  now_ += 31s;
  EXPECT_TRUE(assets.queueOverlayImage("champion/Garbage").Bits.empty());
  EXPECT_EQ(assets.imageQueue().size(), 1u);
  EXPECT_TRUE(assets.isQueued("champion/Garbage"));

  now_ += 1000h;
  EXPECT_EQ(assets.queueOverlayImage("champion/Ahri").Bits, goodBits(1));
  // The one entry is still the garbage key; asking for the good image added nothing, even 1000
  // hours later.
  EXPECT_EQ(assets.imageQueue().size(), 1u);
}

TEST_F(AssetCache, AFullCacheEvictsExactlyOneForANewKey) {
  for (int i = 0; i < 96; ++i) {
    // Gives each entry its own time, so no two of them are equally old.
    now_ += 1s;
    assets.storeImage("item/" + std::to_string(i), goodBits(static_cast<std::uint8_t>(i)));
  }
  ASSERT_EQ(assets.cachedCount(), 96u);

  // Replacing a cached key makes no room.
  now_ += 1s;
  assets.storeImage("item/50", goodBits(200));
  EXPECT_EQ(assets.cachedCount(), 96u);

  now_ += 1s;
  assets.storeImage("champion/Ahri", goodBits(255));
  EXPECT_EQ(assets.cachedCount(), 96u);
  EXPECT_EQ(assets.queueOverlayImage("champion/Ahri").Bits, goodBits(255));
  int kept = 0;
  // Asking is also the probe: a cached item returns bits, while the evicted one returns none and
  // is queued, which the queue size below relies on.
  for (int i = 0; i < 96; ++i) kept += assets.queueOverlayImage("item/" + std::to_string(i)).Bits.empty() ? 0 : 1;
  EXPECT_EQ(kept, 95);
  EXPECT_EQ(assets.imageQueue().size(), 1u);  // the evicted one, asked for again
}

TEST_F(AssetCache, ItemNameBeforeTheCatalogue) {
  // With no catalogue loaded the name falls back to the item number, and the version is the
  // built-in one.
  EXPECT_EQ(assets.overlayItemName(3074), "Obiect #3074");
  EXPECT_TRUE(assets.webItemNames().empty());
  EXPECT_EQ(assets.webAssetVersion(), "16.21.1");
}

TEST_F(AssetCache, DrawsThePlaceholderUntilTheImageIsCached) {
  recordingCanvas dc;
  drawOverlayImage(dc, assets, "champion/Ahri", 10, 21, 24, 144);
  drawOverlayImage(dc, assets, "champion/Kai'Sa", 0, 0, 16, 96);
  assets.storeImage("champion/Ahri", goodBits(9));
  drawOverlayImage(dc, assets, "champion/Ahri", 10, 21, 24, 144);

  const auto& ops = dc.ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].Kind, drawOp::kind::fill);
  // The last argument scales from 96, so 144 means 1.5 times: 10 becomes 15, 21 becomes 31 (31.5
  // cut down) and the side 24 becomes 36, giving right 51 and bottom 67.
  EXPECT_EQ(ops[0].Area, (rect{15, 31, 51, 67}));
  EXPECT_EQ(ops[0].Colour, 0x242733u);
  EXPECT_EQ(ops[1].Kind, drawOp::kind::fill);
  EXPECT_EQ(ops[1].Area, (rect{0, 0, 16, 16}));
  EXPECT_EQ(ops[2].Kind, drawOp::kind::image);
  EXPECT_EQ(ops[2].Area, (rect{15, 31, 51, 67}));
  EXPECT_EQ(ops[2].Bits, goodBits(9));
  EXPECT_EQ(assets.imageQueue().size(), 1u);  // Ahri once; Kai'Sa never
}

// ---- PNG conversion -----------------------------------------------------------

TEST(PngConversion, SidesOutsideOneTo512AreRefusedBeforeDecoding) {
  struct sizeCase {
    int W, H;
    bool Ok;
  } cases[] = {{600, 600, false}, {513, 1, false}, {1, 513, false}, {512, 512, true}, {1, 1, true}, {120, 120, true}};
  // The limits are inclusive, and one side out of range is enough to refuse: 513 x 1 fails
  // although it has few pixels.
  for (const auto& c : cases) {
    auto image = decodePng(solidPng(c.W, c.H, {1, 2, 3, 255}));
    EXPECT_EQ(image.has_value(), c.Ok) << c.W << "x" << c.H;
    if (!c.Ok) {
      EXPECT_TRUE(image.error().is(errImageDimensions)) << c.W << "x" << c.H;
    }
    // The converter has no error value: a refusal is an empty vector, and a success has the same
    // size whatever the source's sides.
    EXPECT_EQ(convertOverlayImage(solidPng(c.W, c.H, {1, 2, 3, 255})).size(), c.Ok ? kOverlayImageBytes : 0u);
  }
}

TEST(PngConversion, NotAPngIsRefused) {
  const std::string good = solidPng(8, 8, {9, 9, 9, 255});
  // The cuts leave only the 8-byte signature, then the signature, the whole header chunk and 7
  // bytes of the next one. The last case spoils just the first six bytes.
  for (const std::string& bytes : {std::string(), std::string("<html>not an image</html>"), good.substr(0, 8),
                                   good.substr(0, 40), std::string("GIF89a") + good.substr(6)}) {
    EXPECT_TRUE(convertOverlayImage(bytes).empty()) << bytes.size();
  }
  EXPECT_TRUE(decodePng("<html>").error().is(errImageNotPng));
  EXPECT_EQ(convertOverlayImage(good).size(), kOverlayImageBytes);
}

TEST(PngConversion, TransparentCornersBecomeTheBackgroundExactly) {
  std::vector<rgba> pixels(120 * 120, rgba{250, 10, 120, 255});
  // Output index i reads source index 120 * i / 64: 0 reads 0 and 63 reads 118, both in the
  // transparent margin, while 2 reads 3, which is already opaque.
  for (int y : {0, 1, 118, 119}) {
    for (int x : {0, 1, 118, 119}) pixels[y * 120 + x] = {255, 255, 255, 0};
  }
  auto bits = convertOverlayImage(encodePng(120, 120, pixels));
  ASSERT_EQ(bits.size(), kOverlayImageBytes);
  // The transparent pixels are white underneath, so any of their colour leaking through would show
  // here.
  EXPECT_EQ(pixelAt(bits, 0, 0), kBackground);
  EXPECT_EQ(pixelAt(bits, 0, 63), kBackground);
  EXPECT_EQ(pixelAt(bits, 63, 0), kBackground);
  EXPECT_EQ(pixelAt(bits, 63, 63), kBackground);
  EXPECT_EQ(pixelAt(bits, 2, 2), (std::vector<int>{120, 10, 250, 0}));  // opaque: the colour itself
}

TEST(PngConversion, PartialAlphaUsesTheIntegerFormula) {
  // Expected bytes worked out by hand from (c16 + (65535 - a16) * bg / 255) >> 8
  // with c16 = c * 257 * a / 255 and a16 = a * 257.
  struct alphaCase {
    // Blue of the first case: c16 = 51 * 257 * 128 / 255 = 6579, a16 = 32896, the background adds
    // 32639 * 30 / 255 = 3839, and 10418 >> 8 = 40. Each division drops its remainder, so rounding
    // instead would change some results.
    rgba In;
    std::vector<int> Out;  // blue, green, red, 0
  } cases[] = {
      {{204, 102, 51, 128}, {40, 61, 112, 0}},
      {{255, 255, 255, 1}, {31, 22, 20, 0}},
      {{10, 250, 128, 64}, {54, 78, 16, 0}},
      {{255, 0, 0, 254}, {0, 0, 255, 0}},
      {{0, 0, 0, 255}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto bits = convertOverlayImage(solidPng(3, 3, c.In));
    ASSERT_EQ(bits.size(), kOverlayImageBytes);
    EXPECT_EQ(pixelAt(bits, 17, 40), c.Out) << int(c.In.R) << "," << int(c.In.G) << "," << int(c.In.B) << ","
                                            << int(c.In.A);
  }
}

TEST(PngConversion, NearestNeighbourPicksWidthTimesColumnOver64) {
  // 3 x 2 source, every pixel its own red value: 10 * row + column.
  std::vector<rgba> pixels;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) pixels.push_back({static_cast<std::uint8_t>(10 * y + x), 0, 0, 255});
  }
  auto bits = convertOverlayImage(encodePng(3, 2, pixels));
  ASSERT_EQ(bits.size(), kOverlayImageBytes);
  // The cells sit on both sides of each step: 3 * 21 / 64 is 0 but 3 * 22 / 64 is 1, and 42 gives
  // 1 but 43 gives 2. For rows, 2 * 31 / 64 is 0 and 2 * 32 / 64 is 1.
  struct cell {
    int Row, Column, Red;
  } cells[] = {{0, 0, 0}, {0, 21, 0}, {0, 22, 1}, {0, 42, 1}, {0, 43, 2}, {31, 63, 2}, {32, 0, 10}, {63, 63, 12}};
  for (const auto& c : cells) EXPECT_EQ(pixelAt(bits, c.Row, c.Column)[2], c.Red) << c.Row << "," << c.Column;
}

TEST(PngConversion, EmptyImageDataChunksChangeNothing) {
  std::vector<rgba> pixels;
  for (int i = 0; i < 25; ++i) pixels.push_back({static_cast<std::uint8_t>(i * 9), 40, 200, 255});
  const std::string png = encodePng(5, 5, pixels);
  // 8 signature bytes, 12 for the header chunk's length, kind and CRC, and 13 of header data: the
  // next chunk starts at byte 33.
  const std::size_t afterHeader = 8 + 12 + 13;
  // PNG allows image data to be split over consecutive IDAT chunks, empty ones included, so the
  // picture stays the same.
  const std::string padded = png.substr(0, afterHeader) + chunk("IDAT", "") + png.substr(afterHeader);
  const auto bits = convertOverlayImage(png);
  ASSERT_EQ(bits.size(), kOverlayImageBytes);
  EXPECT_EQ(convertOverlayImage(padded), bits);
}

TEST(PngConversion, DataThatInflatesFarBeyondTheImageIsRefused) {
  // One pixel whose compressed data inflates to 12 MiB: a small download must
  // not become a huge allocation.
  std::vector<unsigned char> zeros(12u << 20, 0);
  int zlength = 0;
  unsigned char* z = stbi_zlib_compress(zeros.data(), static_cast<int>(zeros.size()), &zlength, 8);
  const std::string idat(reinterpret_cast<const char*>(z), static_cast<std::size_t>(zlength));
  STBIW_FREE(z);
  // Keeps the case meaningful: the compressed data must fit under the body cap while still
  // inflating to 12 MiB.
  ASSERT_LT(idat.size(), kImageBodyCap);
  // Width 1, height 1, 8 bits per channel, colour type 6 (RGBA), then three zero bytes. The
  // explicit length is needed because the data contains zero bytes, the first one included.
  const std::string ihdr("\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 13);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
                          chunk("IEND", "");
  EXPECT_TRUE(convertOverlayImage(png).empty());
}

// ---- the asset task against the Data Dragon simulator -----------------------

struct countingPoster : uiPoster {
  // Atomic because the asset task posts from its own thread while the test reads from another.
  std::atomic<int> Posts{0};
  std::atomic<unsigned> Last{0};
  void post(unsigned message) override {
    // Set before the count goes up, so a test that sees the new count also sees the message
    // belonging to it.
    Last = message;
    ++Posts;
  }
};

// Runs the real download loop in a thread against the simulator. Tests set visibility with show(),
// begin the loop with start(), and then use fetched() to request a key and wait for its result.
class AssetTask : public ::testing::Test {
 protected:
  void SetUp() override {
    auto found = test::findSim("ddragon");
    QV_NEEDS(found, "the Data Dragon simulator");
    sim_ = std::move(*found);
    // Rules stay in the simulator until replaced, so those set by another test are cleared here.
    ASSERT_TRUE(sim_->setRules("[]"));
  }
  void TearDown() override {
    // Not joinable when the test never called start() or the setup ended early. Otherwise the loop
    // is stopped and joined while the feed, cache and poster it uses still exist.
    if (task_.joinable()) {
      task_.request_stop();
      task_.join();
    }
  }

  httpClient client() const { return httpClient(httpTrust::pinned(sim_->rootPem()), 20s); }
  // Publishes the visibility the loop goes by: while the surface is hidden it drops keys instead
  // of downloading them.
  void show(bool visible) {
    overlayWish wish;
    wish.surfaceVisible = visible;
    feed_.requestOverlay(wish, false);
  }
  void start() {
    task_ = std::jthread([this](std::stop_token stop) {
      assets_.runOverlayAssets(stop, feed_, poster_, client(), sim_->Url);
    });
  }
  // Paints until the key's download has ended and been announced.
  overlayImage fetched(const std::string& key) {
    // Read before queueing; a quick download could otherwise post first, and the wait would then
    // look for a second post that never comes.
    const int before = poster_.Posts;
    (void)assets_.queueOverlayImage(key);
    EXPECT_TRUE(test::waitFor([&] { return poster_.Posts > before; })) << key;
    EXPECT_EQ(poster_.Last, msgOverlayChanged);
    // The result is in the cache by now: bits for a good image, empty for a failure, which is not
    // queued again so soon.
    return assets_.queueOverlayImage(key);
  }
  int count(std::string_view target) const {
    int n = 0;
    for (const auto& r : sim_->requests()) n += r.Target == target ? 1 : 0;
    return n;
  }

  std::optional<test::runningSim> sim_;
  overlayFeed feed_;
  overlayAssets assets_;
  countingPoster poster_;
  std::jthread task_;
};

TEST_F(AssetTask, ImagesVersionAndItemNamesEachReadOnce) {
  // Counts taken before the loop starts serve as the baseline, so the checks at the end measure
  // only what this test adds.
  const int versions = count("/api/versions.json");
  const int catalogue = count("/cdn/16.22.1/data/en_US/item.json");
  show(true);
  start();

  auto ahri = fetched("champion/Ahri");
  ASSERT_EQ(ahri.Bits.size(), kOverlayImageBytes);
  EXPECT_EQ(pixelAt(ahri.Bits, 0, 0), kBackground);   // transparent corner
  EXPECT_EQ(pixelAt(ahri.Bits, 63, 63), kBackground);
  // The same bytes that the alpha formula gives for {204, 102, 51, 128}.
  EXPECT_EQ(pixelAt(ahri.Bits, 32, 0), (std::vector<int>{40, 61, 112, 0}));   // half transparent ring
  EXPECT_EQ(pixelAt(ahri.Bits, 32, 32), (std::vector<int>{120, 120, 120, 0}));  // opaque inside
  EXPECT_EQ(assets_.webAssetVersion(), "16.22.1");
  EXPECT_EQ(count("/cdn/16.22.1/img/champion/Ahri.png"), 1);
  EXPECT_EQ(count("/cdn/16.22.1/data/en_US/item.json"), catalogue);  // no item asked yet

  EXPECT_EQ(assets_.overlayItemName(3074), "Obiect #3074");
  EXPECT_EQ(fetched("item/3074").Bits.size(), kOverlayImageBytes);
  // The first item image brings the catalogue with it, so the name is known once that download is
  // announced; an id the catalogue lacks keeps the numbered fallback.
  EXPECT_EQ(assets_.overlayItemName(3074), "Ravenous Hydra");
  EXPECT_EQ(assets_.overlayItemName(9999), "Obiect #9999");
  EXPECT_EQ(fetched("item/1001").Bits.size(), kOverlayImageBytes);
  EXPECT_EQ(assets_.webItemNames().at("1001"), "Boots");
  EXPECT_EQ(fetched("champion/Garen").Bits.size(), kOverlayImageBytes);

  // Four images in all, two of them items, cost one version list and one catalogue.
  EXPECT_EQ(count("/api/versions.json"), versions + 1);
  EXPECT_EQ(count("/cdn/16.22.1/data/en_US/item.json"), catalogue + 1);
  // fetched() waits for each download before the next begins, so the last request is the one for
  // Garen.
  const auto image = sim_->requests().back();
  EXPECT_EQ(image.Target, "/cdn/16.22.1/img/champion/Garen.png");
  EXPECT_FALSE(image.header("Authorization"));
}

TEST_F(AssetTask, BadDownloadsAreCachedAsFailures) {
  show(true);
  start();
  for (const char* key : {"champion/Huge", "champion/Heavy", "champion/Garbage", "champion/Missing"}) {
    // fetched() returns only after a post, so a failure is announced to the window just as a
    // success is.
    EXPECT_TRUE(fetched(key).Bits.empty()) << key;
    EXPECT_FALSE(assets_.isQueued(key)) << key;  // failed, not queued again within 60 s
  }
  EXPECT_EQ(assets_.imageQueue().size(), 0u);
  EXPECT_EQ(assets_.cachedCount(), 4u);
}

TEST_F(AssetTask, FetchOverlayImageRefusals) {
  httpClient http = client();
  struct fetchCase {
    const char* Key;
    bool Ok;
  } cases[] = {{"champion/Ahri", true},    {"champion/Kaisa", true},   {"champion/Huge", false},
               {"champion/Heavy", false},  {"champion/Garbage", false}, {"champion/Missing", false}};
  for (const auto& c : cases) {
    auto bits = fetchOverlayImage({}, http, sim_->Url + "/cdn/16.22.1/img/" + c.Key + ".png");
    EXPECT_EQ(bits.size(), c.Ok ? kOverlayImageBytes : 0u) << c.Key;
  }
  // Makes every image path answer 500, so the Ahri address that worked in the loop above must now
  // give empty bits.
  ASSERT_TRUE(sim_->setRules(R"([{"prefix": "/cdn/", "status": 500}])"));
  EXPECT_TRUE(fetchOverlayImage({}, http, sim_->Url + "/cdn/16.22.1/img/champion/Ahri.png").empty());
  EXPECT_TRUE(fetchOverlayImage({}, http, "https://127.0.0.1:1/cdn/16.22.1/img/champion/Ahri.png").empty());
}

TEST_F(AssetTask, ABadVersionListKeepsTheBuiltInVersion) {
  ASSERT_TRUE(sim_->setRules(R"([{"path": "/api/versions.json", "versions": "bad"}])"));
  const int versions = count("/api/versions.json");
  show(true);
  start();
  EXPECT_EQ(fetched("champion/Ahri").Bits.size(), kOverlayImageBytes);
  EXPECT_EQ(fetched("item/3074").Bits.size(), kOverlayImageBytes);
  EXPECT_EQ(assets_.webAssetVersion(), "16.21.1");
  // The failed read is not repeated for the second image; both use the built-in version in their
  // paths.
  EXPECT_EQ(count("/api/versions.json"), versions + 1);
  EXPECT_EQ(sim_->requests().back().Target, "/cdn/16.21.1/img/item/3074.png");
  EXPECT_EQ(assets_.overlayItemName(3074), "Ravenous Hydra");  // the catalogue of 16.21.1
}

TEST_F(AssetTask, KeysDroppedWhileHiddenComeBackWhenShown) {
  const std::size_t before = sim_->requests().size();
  show(false);
  start();
  (void)assets_.queueOverlayImage("champion/Ahri");
  // The mark clears because the loop took the key and dropped it, not because a download ended, as
  // the checks below confirm.
  ASSERT_TRUE(test::waitFor([&] { return !assets_.isQueued("champion/Ahri"); }));
  EXPECT_EQ(assets_.imageQueue().size(), 0u);
  EXPECT_EQ(poster_.Posts, 0);
  EXPECT_EQ(sim_->requests().size(), before);  // nothing downloaded, not even the version list
  // Dropping leaves no failure entry, so the key can be queued again at once instead of after 60
  // s.
  EXPECT_EQ(assets_.cachedCount(), 0u);

  show(true);
  EXPECT_EQ(fetched("champion/Ahri").Bits.size(), kOverlayImageBytes);
  // Only the download made while visible was announced.
  EXPECT_EQ(poster_.Posts, 1);
}

}  // namespace
}  // namespace qv
