/*
 * Carries an asset key from a paint request to a cached bitmap. queueOverlayImage enters the key
 * in both imageQueue_ and queued_; runOverlayAssets takes it off the queue, settles the version
 * and item names when first needed, and hands the converted bytes to storeImage, which fills
 * cache_ and clears the queued mark. A key leaves queued_ in two places, the hidden branch of the
 * loop and storeImage, so a new path through the loop must do one of them or the key can't be
 * queued again.
 */
#include "overlay/assets.h"

#include "build_config.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "base/json.h"
#include "base/text.h"
#include "base/window_messages.h"
#include "overlay/ddragon_data.h"
#include "overlay/png_image.h"
#include "site/site_client.h"

namespace qv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string> newestAssetVersion(const jsonValue& versions) {
  // front() on an empty array is undefined, so the emptiness check has to come before it.
  if (!versions.is_array() || versions.empty() || !versions.front().is_string()) return std::nullopt;
  const auto& first = versions.front().get_ref<const std::string&>();
  if (!isAssetVersion(first)) return std::nullopt;
  return first;
}

bool isAssetKey(std::string_view key) {
  auto rest = [&](std::string_view prefix, bool (*allowed)(char)) {
    // A bare prefix is refused here because all_of over no characters is true. "champion/Ahri" and
    // "item/3031" pass; "item/" and "item/30a" do not.
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
    return std::all_of(key.begin() + prefix.size(), key.end(), allowed);
  };
  return rest("champion/", isAlnum) || rest("item/", isDigit);
}

bool isAssetVersion(std::string_view version) {
  int parts = 0;
  while (true) {
    std::size_t n = 0;
    while (n < version.size() && isDigit(version[n])) ++n;
    if (n == 0) return false;
    ++parts;
    version.remove_prefix(n);
    if (version.empty()) return parts == 3;
    if (version.front() != '.' || parts == 3) return false;
    version.remove_prefix(1);
  }
}

std::vector<std::uint8_t> fetchOverlayImage(std::stop_token ctx, httpClient& client, const std::string& address) {
  httpRequest request;
  request.Url = address;
  request.BodyCap = kImageBodyCap;
  auto response = client.send(request, std::move(ctx));
  if (!response || response->Status != 200) return {};
  if (response->Truncated || response->Body.size() > kImageBodyCap) return {};
  return convertOverlayImage(response->Body);
}

overlayAssets::overlayAssets(steadyClock now) : now_(std::move(now)) {}

overlayImage overlayAssets::queueOverlayImage(std::string_view key) {
  if (!isAssetKey(key)) return {};
  {
    std::lock_guard lock(assetMutex_);
    if (auto it = cache_.find(key); it != cache_.end()) {
      const overlayImage& cached = it->second;
      if (!cached.Bits.empty() || now() - cached.At < kImageRetryAfter) return cached;
    }
    // A full queue leaves the key unmarked, so a later paint can try again. Send and mark share
    // one lock: the task needs that lock to clear a mark, so it can't finish the key before the
    // mark is set and leave it stuck.
    if (queued_.contains(key) || !imageQueue_.trySend(std::string(key))) return {};
    queued_.emplace(key);
  }
  // Called after the lock is released, since assetMutex_ is not recursive and the hook may call
  // back into this object.
  if (onQueued_) onQueued_();
  return {};
}

std::string overlayAssets::overlayItemName(std::int64_t id) const {
  {
    std::lock_guard lock(assetMutex_);
    if (auto it = itemNames_.find(std::to_string(id)); it != itemNames_.end() && !it->second.empty()) {
      return it->second;
    }
  }
  return stringPrintf("Obiect #%lld", static_cast<long long>(id));
}

std::map<std::string, std::string> overlayAssets::webItemNames() const {
  std::lock_guard lock(assetMutex_);
  return itemNames_;
}

std::string overlayAssets::webAssetVersion() const {
  std::lock_guard lock(assetMutex_);
  return version_;
}

void overlayAssets::storeItemNames(const itemCatalogue& catalogue) {
  std::lock_guard lock(assetMutex_);
  // Merges id by id, so ids absent from this catalogue keep their earlier names.
  for (const auto& [id, item] : catalogue.Data) itemNames_[id] = item.Name;
  changes_.fetch_add(1, std::memory_order_release);
}

std::size_t overlayAssets::cachedCount() const {
  std::lock_guard lock(assetMutex_);
  return cache_.size();
}

bool overlayAssets::isQueued(std::string_view key) const {
  std::lock_guard lock(assetMutex_);
  return queued_.contains(key);
}

void overlayAssets::storeImage(const std::string& key, std::vector<std::uint8_t> bits) {
  const steadyTime at = now();
  std::lock_guard lock(assetMutex_);
  auto it = cache_.find(key);
  if (it == cache_.end() && cache_.size() >= kImageCacheRoom) {
    // Replacing an entry needs no room; a new one makes room by dropping the
    // download that is oldest (often a failure nobody asks for any more).
    auto oldest = std::min_element(cache_.begin(), cache_.end(),
                                   [](const auto& a, const auto& b) { return a.second.At < b.second.At; });
    cache_.erase(oldest);
  }
  // The entry appears and the mark goes under one lock, so queueOverlayImage can't find a just
  // finished key neither cached nor queued and download it twice.
  cache_[key] = overlayImage{std::move(bits), at};
  queued_.erase(key);
}

void overlayAssets::runOverlayAssets(std::stop_token ctx, const overlayFeed& feed, uiPoster& poster) {
  runOverlayAssets(std::move(ctx), feed, poster, cloudClient(), config::kDataDragonOrigin);
}

void overlayAssets::runOverlayAssets(std::stop_token ctx, const overlayFeed& feed, uiPoster& poster,
                                     httpClient client, std::string origin) {
  client.setTimeLimit(kAssetTimeLimit);
  std::string version = kBuiltInAssetVersion;
  bool versionChecked = false;
  bool itemsLoaded = false;

  while (auto key = imageQueue_.receive(ctx)) {
    // Read under the overlay lock, then released: never both locks at once.
    if (!feed.currentRequest().Visible) {
      // Nothing is downloaded while hidden; the next paint asks again.
      std::lock_guard lock(assetMutex_);
      queued_.erase(*key);
      continue;
    }

    if (!versionChecked) {
      // Asked once per run: a failure keeps the built-in version until restart.
      jsonValue versions;
      if (requestJSON(ctx, client, "GET", origin + "/api/versions.json", "", nullptr, &versions)) {
        if (auto newest = newestAssetVersion(versions)) version = std::move(*newest);
      }
      std::lock_guard lock(assetMutex_);
      if (version_ != version) {
        version_ = version;
        changes_.fetch_add(1, std::memory_order_release);
      }
    }

    // The catalogue waits for the first item key. itemsLoaded is set even after a failure, and ids
    // without a name then keep the "Obiect #<id>" fallback.
    if (key->starts_with("item/") && !itemsLoaded) {
      itemCatalogue catalogue;
      if (requestJSON(ctx, client, "GET", origin + "/cdn/" + version + "/data/en_US/item.json", "", nullptr,
                      &catalogue)) {
        storeItemNames(catalogue);
      }
      itemsLoaded = true;
    }

    // A failed download comes back as empty bytes and is stored all the same, because its At
    // starts the retry pause. Storing comes before the post so that the repaint finds the result.
    storeImage(*key, fetchOverlayImage(ctx, client, origin + "/cdn/" + version + "/img/" + *key + ".png"));
    poster.post(msgOverlayChanged);
    versionChecked = true;
  }
  client.closeIdle();
}

}  // namespace qv
