/*
 * Applies the selection pages' rules to the catalogues: the order of a set's rows, group
 * membership, which members a group button flips, the refusal of an empty choice, and the reset of
 * empty choices at load. Each function walks the indexes from partSet or colorSet and reads or
 * writes each member's per-set flag through sets.flag(set).
 */
#include "frontend/core/selection.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kelvaro::frontend {

namespace {

// members first by their row (a missing row sorts last), ties and missing rows in catalogue order
template <class Records, class RowOf>
std::vector<std::size_t> rowsBy(const Records& records, const std::vector<std::size_t>& members, RowOf rowOf) {
  std::vector<std::size_t> out = members;
  auto key = [&](std::size_t k) {
    // A missing row gets the largest long long, so it sorts after every int row, including
    // INT_MAX.
    std::optional<int> r = rowOf(records[k]);
    return r ? static_cast<long long>(*r) : std::numeric_limits<long long>::max();
  };
  // stable_sort keeps catalogue order among equal keys. For example, rows {3, none, 1, 3} at
  // indexes 0 to 3 give the order 2, 0, 3, 1.
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  return out;
}

}  // namespace

std::vector<std::size_t> partRows(const Catalogs& catalogs, SetId set) {
  return rowsBy(catalogs.parts, catalogs.partSet(set), [](const PartRecord& p) { return p.listOrder; });
}

std::vector<std::size_t> colorRows(const Catalogs& catalogs, SetId set) {
  return rowsBy(catalogs.colors, catalogs.colorSet(set), [](const ColorRecord& c) { return c.priority; });
}

bool partInGroup(const PartRecord& part, const std::string& category) { return part.category == category; }

bool colorInGroup(const ColorRecord& color, int group) {
  // A colour of category 1 matches both group 1 and group 2; groups 2 and 3 otherwise match only
  // their own category.
  return color.category == group || (color.category == 1 && group == 2);
}

std::vector<std::size_t> partGroupSwitches(const Catalogs& catalogs, SetId set, const std::string& category, bool on) {
  std::vector<std::size_t> out;
  for (std::size_t k : catalogs.partSet(set)) {
    const PartRecord& p = catalogs.parts[k];
    // Only members whose flag differs from the target are listed, so members already in the wanted
    // state are left out.
    if (partInGroup(p, category) && p.sets.flag(set) != on) out.push_back(k);
  }
  return out;
}

std::vector<std::size_t> colorGroupSwitches(const Catalogs& catalogs, SetId set, int group, bool on) {
  std::vector<std::size_t> out;
  for (std::size_t k : catalogs.colorSet(set)) {
    const ColorRecord& c = catalogs.colors[k];
    if (colorInGroup(c, group) && c.sets.flag(set) != on) out.push_back(k);
  }
  return out;
}

std::optional<std::string> emptyPartChoice(const Catalogs& catalogs, SetId set) {
  // The first selected member ends the search.
  for (std::size_t k : catalogs.partSet(set))
    if (catalogs.parts[k].sets.flag(set)) return std::nullopt;
  return "Choose at least one part.";
}

std::optional<std::string> emptyColorChoice(const Catalogs& catalogs, SetId set) {
  for (std::size_t k : catalogs.colorSet(set))
    if (catalogs.colors[k].sets.flag(set)) return std::nullopt;
  return "Choose at least one color.";
}

void resetEmptyChoices(Catalogs& catalogs) {
  for (SetId set : {SetId::standard, SetId::mosaic}) {
    // Parts and colours of each set are checked separately, so an empty part choice in the mosaic
    // set leaves its colours and the standard set as they are.
    if (emptyPartChoice(catalogs, set))
      for (std::size_t k : catalogs.partSet(set)) catalogs.parts[k].sets.flag(set) = true;
    if (emptyColorChoice(catalogs, set))
      for (std::size_t k : catalogs.colorSet(set)) catalogs.colors[k].sets.flag(set) = true;
  }
}

}  // namespace kelvaro::frontend
