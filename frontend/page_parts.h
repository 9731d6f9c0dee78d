#pragma once
// Pieces several pages share: the page frame with its weights, headings, notes, the large choice
// buttons and the Back button at the top left.
#include <functional>
#include <initializer_list>

#include "frontend/app.h"

namespace kelvaro::frontend {

// Clears the page, sets the weights of its columns and rows, grids header and logo over the
// columns given.
void pageFrame(App& app, std::initializer_list<int> columnWeights, std::initializer_list<int> rowWeights,
               int headerSpan);

// A button whose action runs once the click is over (the page it sits on may be replaced).
WrapButton* actionButton(App& app, const QString& name, const QString& text, double size, int widthChars,
                         int heightLines, std::function<void()> action, const QString& bg = wh,
                         int wrapLength = -1);

// "Back" (or another text) at the top left of row 0.
WrapButton* backButton(App& app, const QString& name, std::function<void()> action, const QString& bg = bkgb,
                       const QString& text = "Back");

// A key binding that does nothing: the start page's letters are switched off this way.
void passiveKeys(App& app, std::initializer_list<const char*> keys);

}  // namespace kelvaro::frontend
