#pragma once
// The cull: weakly linked parts whose studs, or else tubes, all face the hollow interior are
// removed and their cells become void.
#include "engine/base/model.h"
#include "engine/placement/connectivity.h"

namespace kelvaro {

// Retires a placed part and sets the state of each of its cells to `state` (occupant and colour
// stay).
void retireAndMark(PartTable& md, DomainAndGrids& domain, const piID& id, std::uint8_t state);

// One pass over every placed part; returns the number of instances removed.
long cull(const Settings& settings, RunCatalogue& catalogue, DomainAndGrids& domain, const ConnectivityState& st);

}  // namespace kelvaro
