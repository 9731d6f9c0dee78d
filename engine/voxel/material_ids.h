#pragma once
// Landscape material ids of the mesh's faces, interning new names into the domain's material
// names; each of the mesh's materials is looked up by name once.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

class MaterialIds {
 public:
  MaterialIds(DomainAndGrids& domain, const MeshAndPictures& mesh)
      : domain_(domain), mesh_(mesh), byMaterial_(mesh.materialNames.size(), -1) {
    for (std::size_t i = 0; i < domain.lsMaterialNames.size(); ++i)
      ids_.emplace(domain.lsMaterialNames[i], static_cast<std::uint16_t>(i));
  }
  // the id of a face's material
  std::uint16_t operator()(const face& f) {
    const auto index = static_cast<std::size_t>(f.m);
    if (f.m < 0 || index >= byMaterial_.size()) return (*this)(mesh_.materialName(f));
    if (byMaterial_[index] < 0) byMaterial_[index] = (*this)(mesh_.materialNames[index]);
    return static_cast<std::uint16_t>(byMaterial_[index]);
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
  const MeshAndPictures& mesh_;
  std::vector<std::int32_t> byMaterial_;  // id by the mesh's material index; -1 not looked up yet
  std::unordered_map<std::string, std::uint16_t> ids_;
};

}  // namespace kelvaro
