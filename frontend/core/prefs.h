#pragma once
// The preferences file "kconfigs.txt": one value per line, known by its position. Block 1 holds
// 38 fixed settings, block 2 the set flags of the catalogues' members, block 3 eight kept flags,
// block 4 the prefixed lines of the remembered files and choices.
#include <filesystem>
#include <string>

#include "frontend/core/catalog.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

inline constexpr const char* prefsFileName = "kconfigs.txt";

// The whole text `prefsWrite` writes.
std::string prefsText(const Store& store, const Catalogs& catalogs);

// Reads the text over the store and the catalogues' flags. Reading stops at the first missing or
// bad line of blocks 1 to 3, keeping what was read; returns false then (the caller logs "Could not
// read user prefs"). Bad prefixed lines of block 4 are skipped. A value of block 1 that its field
// on the settings or the advanced page would refuse is not taken: the setting keeps its default.
bool readPrefsText(const std::string& text, Store& store, Catalogs& catalogs);

// The file in the asset folder: false when it is missing or stops early.
bool readPrefs(const std::filesystem::path& assetDir, Store& store, Catalogs& catalogs);
// Writes the file safely (a temporary file renamed into place); throws std::runtime_error.
void prefsWrite(const std::filesystem::path& assetDir, const Store& store, const Catalogs& catalogs);

// The text of a literal as the preferences file writes it ("[0, 0, 2, 2]", "True", "0.55").
std::string literalText(const Literal& value);

}  // namespace kelvaro::frontend
