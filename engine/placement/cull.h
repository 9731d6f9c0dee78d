#pragma once
// The cull: weakly linked parts whose studs, or else tubes, all face the hollow interior are
// removed and their cells become void.
#include "engine/base/model.h"
#include "engine/placement/connectivity.h"

namespace kelvaro {

// One pass over every placed part; returns the number of instances removed.
long cull(const Settings& settings, RunCatalogue& catalogue, DomainAndGrids& domain, const ConnectivityState& st);

}  // namespace kelvaro
