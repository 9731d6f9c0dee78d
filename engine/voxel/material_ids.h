#pragma once
// Landscape material ids by name, interning new names into the run's table.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/model.h"

namespace kelvaro {

class MaterialIds {
 public:
  explicit MaterialIds(RunState& run) : run_(run) {
    for (std::size_t i = 0; i < run.lsMaterialNames.size(); ++i)
      ids_.emplace(run.lsMaterialNames[i], static_cast<std::uint16_t>(i));
  }
  std::uint16_t operator()(const std::string& name) {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    auto id = static_cast<std::uint16_t>(run_.lsMaterialNames.size());
    run_.lsMaterialNames.push_back(name);
    ids_.emplace(name, id);
    return id;
  }

 private:
  RunState& run_;
  std::unordered_map<std::string, std::uint16_t> ids_;
};

}  // namespace kelvaro
