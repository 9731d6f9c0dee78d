#pragma once
// Pieces several pages share: the page frame with its weights, headings, notes, the large choice
// buttons and the Back button at the top left.
#include <functional>
#include <initializer_list>
#include <string>

#include "frontend/shell/app.h"

namespace kelvaro::frontend {

// Clears the page, sets the weights of its columns and rows, grids header and logo over the
// columns given.
void pageFrame(App& app, std::initializer_list<int> columnWeights, std::initializer_list<int> rowWeights,
               int headerSpan);

// A button whose action runs once the click is over (the page it sits on may be replaced).
WrapButton* actionButton(App& app, const QString& name, const QString& text, double size, int widthChars,
                         int heightLines, std::function<void()> action, const QString& bg = colour::white,
                         int wrapLength = -1);

// "Back" (or another text) at the top left of row 0.
WrapButton* backButton(App& app, const QString& name, std::function<void()> action,
                       const QString& bg = colour::buttonFace, const QString& text = "Back");

// A white panel `widthFraction` of the window wide and 0.07 of it high, holding a label in the
// 19-point font and then the widgets given, in one line with `margin` at both ends. `centred`
// keeps the line in the middle with `spacing` between its parts (-1: the style's); otherwise the
// label stands at the left and the widgets at the right.
QWidget* labelledPanel(App& app, double widthFraction, const QString& text, std::initializer_list<QWidget*> widgets,
                       int margin, bool centred, int spacing = -1);

// A picture check box that toggles itself, with its text (14 points, `fg`, aligned in its label
// as `textAlign`) beside it, on a row of colour `bg` with `spacing` between the two; only the box
// toggles.
PictureCheck* tickRow(App& app, QWidget*& row, const QString& name, const QString& text, bool ticked, const QString& fg,
                      const QString& bg, int spacing, Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter);

// A label for the message of a refused value: wraps at `width` pixels, empty until it is needed.
QLabel* fieldMessageLabel(App& app, const QString& name, double size, int width);

// Refuses the value of a field: its message goes into `where`, the field is framed red with its
// text selected and the focus in it, so the user can type the value again at once.
void refuseField(QLabel* where, QLineEdit* field, const std::string& message);

// A tool page's entry: 10 characters wide, the plain 15-point font, with its object name.
QLineEdit* toolEntry(App& app, const char* name, const std::string& text = {});

// A key binding that does nothing: the start page's letters are switched off this way.
void passiveKeys(App& app, std::initializer_list<const char*> keys);

}  // namespace kelvaro::frontend
