#pragma once
// Landscape material ids by name, interning new names into the domain's material names.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/model.h"

namespace kelvaro {

class MaterialIds {
 public:
  explicit MaterialIds(DomainAndGrids& domain) : domain_(domain) {
    for (std::size_t i = 0; i < domain.lsMaterialNames.size(); ++i)
      ids_.emplace(domain.lsMaterialNames[i], static_cast<std::uint16_t>(i));
  }
  std::uint16_t operator()(const std::string& name) {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    auto id = static_cast<std::uint16_t>(domain_.lsMaterialNames.size());
    domain_.lsMaterialNames.push_back(name);
    ids_.emplace(name, id);
    return id;
  }

 private:
  DomainAndGrids& domain_;
  std::unordered_map<std::string, std::uint16_t> ids_;
};

}  // namespace kelvaro
