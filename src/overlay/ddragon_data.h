// What the program reads from Data Dragon's JSON: the version list (newest
// first) and the item catalogue, of which only the names are used.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "base/json.h"

namespace qv {

struct catalogueItem {
  std::string Name;
  static constexpr auto jsonFields() { return std::tuple{jsonField("name", &catalogueItem::Name)}; }
};

struct itemCatalogue {
  std::map<std::string, catalogueItem> Data;  // item id -> item
  static constexpr auto jsonFields() { return std::tuple{jsonField("data", &itemCatalogue::Data)}; }
};

// The list's first entry when it has the shape of a version ("16.21.1");
// nothing for anything else, and the built-in version stays.
std::optional<std::string> newestAssetVersion(const jsonValue& versions);

}  // namespace qv
