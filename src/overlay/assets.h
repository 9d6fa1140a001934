// Champion portraits, item icons and item names from Riot's Data Dragon.
//
// Painting never waits for the network: the UI thread asks for an image with
// queueOverlayImage, which answers from the cache or queues the key and
// answers "nothing yet" (the caller draws a placeholder). One background task
// (runOverlayAssets) downloads the queued keys one at a time, converts each
// image once into a 64 x 64 bitmap, stores it and wakes the window. The same
// task reads the version list and the item catalogue, once per run each.
//
// One lock (the asset lock) guards the cache, the queued keys, the item names
// and the version; it is held for copies only, never during a download, and
// never together with the overlay lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/concurrency.h"
#include "base/http.h"
#include "overlay/ddragon_data.h"
#include "overlay/overlay_feed.h"
#include "site/ui_poster.h"

namespace qv {

// Used until the version list has been read (and for the whole run when it
// cannot be).
inline constexpr const char* kBuiltInAssetVersion = "16.21.1";
inline constexpr std::size_t kImageQueueRoom = 96;
inline constexpr std::size_t kImageCacheRoom = 96;
// Image bodies larger than this are refused unread.
inline constexpr std::size_t kImageBodyCap = 512 * 1024;
inline constexpr std::chrono::seconds kAssetTimeLimit{5};
// A failed download is shown as missing this long, then tried again.
inline constexpr std::chrono::seconds kImageRetryAfter{60};

struct overlayImage {
  // Empty for a failed (or not yet finished) download, else 16384 bytes:
  // 64 x 64, top row first, blue, green, red and a zero byte per pixel.
  std::vector<std::uint8_t> Bits;
  steadyTime At{};  // when the download finished
};

// "champion/" and ASCII letters and digits, or "item/" and decimal digits.
// Nothing else is ever fetched (the key becomes part of a URL path).
bool isAssetKey(std::string_view key);
// Three dot-separated decimal numbers, e.g. "16.21.1".
bool isAssetVersion(std::string_view version);

// A plain GET of address; the converted bitmap, or empty bytes on any
// failure (no answer, status other than 200, a body over 512 KiB, not a
// PNG, a side over 512 pixels, a decoding error).
std::vector<std::uint8_t> fetchOverlayImage(std::stop_token ctx, httpClient& client, const std::string& address);

class overlayAssets {
 public:
  using steadyClock = std::function<steadyTime()>;
  explicit overlayAssets(steadyClock now = {});
  overlayAssets(const overlayAssets&) = delete;
  overlayAssets& operator=(const overlayAssets&) = delete;

  // UI thread, never blocks. The cached image when it is usable (a good one
  // forever, a failed one as empty bits for 60 seconds); otherwise empty bits,
  // after queueing the key when it is valid and not queued yet.
  overlayImage queueOverlayImage(std::string_view key);
  // UI thread, before the first queueOverlayImage: called (outside the asset
  // lock) after every key queueOverlayImage sends to the asset task, so the
  // task can start with the first one.
  void onQueued(std::function<void()> hook) { onQueued_ = std::move(hook); }

  // The catalogue's name, or "Obiect #<id>" when none is known.
  std::string overlayItemName(std::int64_t id) const;
  // Copies for the web page's state ("itemNames", "assetVersion").
  std::map<std::string, std::string> webItemNames() const;
  std::string webAssetVersion() const;
  // Grows whenever the two above change (images do not count: the panel
  // reads them as it draws).
  std::uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // The asset task: downloads queued keys while the overlay feed's current
  // request is visible and drops them while it is hidden. Posts
  // msgOverlayChanged after every download. Ends promptly when ctx stops.
  // This overload uses cloudClient() and the build's Data Dragon origin.
  void runOverlayAssets(std::stop_token ctx, const overlayFeed& feed, uiPoster& poster);
  void runOverlayAssets(std::stop_token ctx, const overlayFeed& feed, uiPoster& poster, httpClient client,
                        std::string origin);

  // Publishes a finished download (empty bits: a failure) and ends its
  // queued state. With the cache full, a new key evicts exactly one other
  // entry (the oldest download).
  void storeImage(const std::string& key, std::vector<std::uint8_t> bits);
  // Publishes the item catalogue's names (id -> name), over those known.
  void storeItemNames(const itemCatalogue& catalogue);

  boundedQueue<std::string>& imageQueue() { return imageQueue_; }
  std::size_t cachedCount() const;
  bool isQueued(std::string_view key) const;

 private:
  steadyTime now() const { return now_ ? now_() : std::chrono::steady_clock::now(); }

  steadyClock now_;
  boundedQueue<std::string> imageQueue_{kImageQueueRoom};
  mutable std::mutex assetMutex_;
  std::string version_ = kBuiltInAssetVersion;
  std::map<std::string, std::string> itemNames_;
  std::atomic<std::uint64_t> changes_{0};
  std::map<std::string, overlayImage, std::less<>> cache_;
  std::set<std::string, std::less<>> queued_;
  std::function<void()> onQueued_;
};

}  // namespace qv
