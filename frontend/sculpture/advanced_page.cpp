// The advanced settings page: the expert options of a sculpture generation in one scrolled list,
// and the ways to the part and colour selection pages. The page keeps nothing of its own: it is
// built from the settings store each time, and every way out takes all its controls back into
// the store first; a text that gives no number the entry takes keeps the page. Which control
// holds which setting and the limits are the core's (advanced_settings.h); the page lays the
// controls out with their help texts.
#include <memory>

#include <QPointer>

#include "frontend/core/advanced_settings.h"
#include "frontend/core/generation_settings.h"
#include "frontend/core/selection.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

namespace {

// the face of the page's entries, a shade off the white list
constexpr const char* entryFace = "#f5f5f5";

// The rows of the option list, top to bottom.
enum class Row { tick, help, entry, heading, linkEntry };

struct Option {
  Row kind;
  const char* control;       // the tick or the entry
  const char* text;          // the tick's, label's or heading's text, or the help text
  int spaceAbove = 0;        // unscaled
  int indent = 0;            // unscaled left margin
  bool centred = false;      // help: centred across both columns
  bool halfWrap = false;     // help: centre-justified, wrapped at half the width
  bool marketplace = false;  // help: the marketplace's address and a full stop follow
};

const char* h1 =
    "Only uses part-color combinations in sculpture generation that have been produced by LEGO. While the color "
    "validator feature in Bricklink Studio achieves this result by changing the color of each part to one that has "
    "been produced, Kelvaro's feature uses different shapes of parts to build the model while maintaining color "
    "fidelity.\n"
    "Note: using this feature will limit colors used in sculpture generation to those for which both 1 x 1 plates "
    "and 1 x 1 tiles have been produced.";
const char* h2 =
    "Inclusive limit on the price of any individual part used in generation. Based on global average sale price data "
    "for recent transactions on";
const char* h3 =
    "Sets a maximum price for each part based on its approximate volume. For instance, a global maximum price of "
    "$0.50 may be reasonable for most parts, but could result in 1 x 2 plates of a certain color with an average "
    "price of $0.30 per piece being used, which could affect overall cost significantly. Setting a per-volume limit "
    "below $0.15 would in this example solve the problem. Volume estimates are typically liberal for curves, slopes, "
    "and wedges.";
const char* h4 =
    "Parts at or below this volume threshold (in 1 x 1 plates; e.g. 9 for a 1 x 3 brick) will ignore the "
    "above-specified maximum per-volume price. To apply the maximum per-volume price to all parts, set this value "
    "to 0.";
const char* h5 =
    "Replaces most exposed studs with tiles. For optimal results, disable all parts except curved slopes, basic "
    "bricks and plates, and tiles using the Parts Selection button above.";
const char* h6 =
    "Removes parts from the edge of the hollow interior of a model when they do not contribute to structural "
    "integrity. It is not recommended to use more than 3 iterations.";
const char* h7 =
    "Part placement ordering for instructions will be embedded in the LDraw file produced by sculpture generation. "
    "Use the instructions feature in Studio or LDraw softwares to view the instructions. Kelvaro instructions are "
    "optimized for SNOT models. For studs-up models, Studio's automated instruction generation will produce better "
    "results.\n"
    "Note: Instructions generation is highly computationally intensive and may drastically increase sculpture "
    "generation time for large models.\n"
    "Tip: After importing the sculpture to your LEGO CAD program of choice, make sure to \"release\" the submodel to "
    "ensure the instructions ordering is visible.";
const char* h8 =
    "Use height to determine model scaling. For instance, with the Length parameter on Kelvaro's main generation "
    "settings page set to 60 studs, a model of a skyscraper with a 3:1 height:width ratio would by default be 150 "
    "bricks high. With this option checked, it would be 50 bricks high.";
const char* h9 =
    "This color will be used for the entire model when no material color/image texture information is used for "
    "model coloration.";
const char* h10 =
    "Analyzes connectivity and regenerates disconnected portions of the model by reducing use of low-connectivity "
    "parts like slopes and wedges. It is not recommended to use more than 4 iterations. For best results, it is "
    "important to enter the desired number of separate connected chunks in the final model. For example, if your 3D "
    "model contains two disjointed objects, enter 2. Specifying a chunk count smaller than the number of disjoined "
    "objects in your model may result in smaller chunks being generated without any slopes or wedges.";
const char* h11 =
    "Only available in Studs-Up mode. Reduces vertical model fidelity from 1-plate to 3-plate precision. Only basic "
    "bricks and some slopes and wedge bricks will be used in generation unless disabled. If all elements are "
    "disabled, 1 x 1 bricks are used.";
const char* h12 =
    "Scales sculptures according to the units used in the 3D model representation in your .obj or .stl file. For "
    "example, a cube with a side length of 4.0 will produce a model with a side length equal to four studs times the "
    "scaling factor below.";
const char* h13 =
    "Omits all structural parts that are not required aesthetically, including support grids and non-color-locked "
    "elements of the outer wall. Only works with models with an image texture or .mtl coloration. Disables "
    "connectivity optimization and superfluous part removal and overrides other structure preferences.";

// rows 0 to 33 of the list
const Option options[] = {
    {Row::tick, "pcolorValidate", "Use parts in available colors only"},
    {Row::help, nullptr, h1, 0, 20},
    {Row::entry, "ePriceCap", "Maximum price per piece (USD)"},
    {Row::help, nullptr, h2, 0, 0, true, true, true},
    {Row::tick, "plimitPricePerVolume", "Limit part price per volume", 20, 30},
    {Row::help, nullptr, h3, 0, 30},
    {Row::entry, "ePriceVolCap", "Maximum price per piece per 1 x 1 plate volume (USD)"},
    {Row::entry, "ePriceVolCapLim", "Price-per-volume override threshold"},
    {Row::help, nullptr, h4, 0, 0, true, true},
    {Row::tick, "ptileSurface", "Tile surface", 20},
    {Row::help, nullptr, h5, 0, 20},
    {Row::tick, "pcullVoid", "Remove superfluous parts", 20},
    {Row::help, nullptr, h6, 0, 20},
    {Row::entry, "eCullPasses", "Iterations"},
    {Row::tick, "pinstructions", "Generate instructions", 20},
    {Row::help, nullptr, h7, 0, 20},
    {Row::entry, "ePPS", "Maximum parts per step"},
    {Row::tick, "pmaxHeightMode", "Maximum height mode", 20},
    {Row::help, nullptr, h8, 0, 20, true},
    {Row::heading, nullptr, "Interior structure color", 20},
    {Row::help, nullptr, h9, 0, 20},
    {Row::linkEntry, "eNeutral", "Color LDraw ID number", 20},
    {Row::tick, "pcheapest", "Use cheapest colors for interior when using parts in available colors only", 20, 30},
    {Row::tick, "pconnectivity", "Optimize connectivity", 20},
    {Row::help, nullptr, h10, 0, 20},
    {Row::entry, "eConIt", "Iterations"},
    {Row::entry, "eConC", "Chunks"},
    {Row::tick, "pbrick", "Generate using only elements placed at brick-height intervals", 20},
    {Row::help, nullptr, h11, 0, 20},
    {Row::tick, "pobjScale", "Use obj/stl file units for scaling", 20},
    {Row::help, nullptr, h12, 0, 0, true},
    {Row::entry, "eObjScale", "Studs per model unit"},
    {Row::tick, "pshellOnly", "Generate outer wall only", 20},
    {Row::help, nullptr, h13, 0, 20, true},
};

// The page's controls, in the order of advancedControls(), the list holding them and the line of
// a refused value's message. The controls go with the page; a key binding that outlives it finds
// them gone.
struct AdvancedPage {
  std::vector<QPointer<QWidget>> controls = std::vector<QPointer<QWidget>>(advancedControls().size());
  QPointer<ScrollList> list;
  QPointer<QLabel> message;

  QLineEdit* entry(std::size_t k) const { return qobject_cast<QLineEdit*>(controls[k].data()); }
  PictureCheck* tick(std::size_t k) const { return qobject_cast<PictureCheck*>(controls[k].data()); }
};
using Page = std::shared_ptr<AdvancedPage>;

// what the controls show; nullopt once the page is gone
std::optional<AdvancedValues> shownValues(const AdvancedPage& p) {
  if (!p.list) return std::nullopt;
  AdvancedValues out;
  for (std::size_t k = 0; k < p.controls.size(); ++k) {
    if (PictureCheck* t = p.tick(k)) out.emplace_back(t->ticked());
    else if (QLineEdit* e = p.entry(k)) out.emplace_back(e->text().toStdString());
    else return std::nullopt;
  }
  return out;
}

// The first entry whose text gives no number it takes, with its message on the page, its field
// framed red, scrolled into view and holding the focus. False when every value can be taken.
bool refuseTypedValue(App& app, AdvancedPage& p) {
  std::optional<AdvancedValues> shown = shownValues(p);
  if (!shown) return false;
  if (p.message) p.message->clear();
  std::optional<AdvancedRefusal> refused = refuseAdvancedValue(*shown, app.catalogs);
  for (std::size_t k = 0; k < p.controls.size(); ++k) {
    QLineEdit* entry = p.entry(k);
    if (!entry) continue;
    setEntryRefused(entry, false);
    if (refused && refused->control == k) {
      p.list->ensureWidgetVisible(entry);
      refuseField(p.message, entry, refused->message);
      return true;
    }
  }
  return false;
}

// `collectPSpecsData`: every control into its store variable; controls that are gone cost a log
// entry and change nothing
void collectPSpecsData(App& app, const AdvancedPage& p) {
  std::optional<AdvancedValues> shown = shownValues(p);
  if (!shown) return app.writeError("Error collecting pspecs user inputs");
  takeAdvancedValues(app.store, *shown, app.catalogs);
}

// a tick box and its text; the box alone toggles it
QWidget* optionTick(App& app, AdvancedPage& p, const Option& o, const AdvancedValues& stored) {
  QWidget* row = nullptr;
  std::size_t k = advancedControlIndex(o.control);
  p.controls[k] =
      tickRow(app, row, o.control, o.text, std::get<bool>(stored[k]), colour::black, colour::white, app.layout.px(8));
  return row;
}

QLineEdit* entryFor(App& app, AdvancedPage& p, const Option& o, const AdvancedValues& stored) {
  // emptied, then given the stored value's text
  QLineEdit* e = makeEntry(QString(), app.font(14, FontStyle::plain), 10, entryFace);
  e->setObjectName(o.control);
  std::size_t k = advancedControlIndex(o.control);
  e->setText(QString::fromStdString(std::get<std::string>(stored[k])));
  p.controls[k] = e;
  return e;
}

void buildOptions(App& app, AdvancedPage& p, QGridLayout* g) {
  const Layout& L = app.layout;
  const AdvancedValues stored = storedAdvancedValues(app.store);
  int wrap = L.px(965);
  for (int r = 0; r < static_cast<int>(std::size(options)); ++r) {
    const Option& o = options[r];
    switch (o.kind) {
      case Row::tick:
        place(g, optionTick(app, p, o, stored), r, 0,
              Place().span(2).stick(Stick::left).padx(o.indent, 0).pady(o.spaceAbove, 0));
        break;
      case Row::help: {
        QString text = o.text;
        if (o.marketplace) text += " " + app.web.marketplace + ".";
        Qt::Alignment justify = o.halfWrap ? Qt::AlignHCenter : Qt::AlignLeft;
        QLabel* help = makeLabel(text, app.font(14, FontStyle::italic), colour::black, colour::white,
                                 o.halfWrap ? wrap / 2 : wrap, justify | Qt::AlignTop);
        place(g, help, r, 0,
              Place().span(2).stick(o.centred ? Stick::none : Stick::left).padx(o.indent, 0).pady(o.spaceAbove, 0));
        break;
      }
      case Row::heading:
        place(g, makeLabel(o.text, app.font(14), colour::black, colour::white, 0, Qt::AlignLeft), r, 0,
              Place().span(2).stick(Stick::left).padx(o.indent, 0).pady(o.spaceAbove, 0));
        break;
      case Row::entry:
        place(g, makeLabel(o.text, app.font(14), colour::black, colour::white, 0, Qt::AlignRight | Qt::AlignVCenter), r,
              0, Place().stick(Stick::right).padx(0, L.px(10)).pady(o.spaceAbove, 0));
        place(g, entryFor(app, p, o, stored), r, 1, Place().stick(Stick::left).pady(o.spaceAbove, 0));
        break;
      case Row::linkEntry: {
        auto* link = new WrapButton(o.text, app.font(14), 0, 1, 0, colour::black, colour::white);
        link->setObjectName("link");
        link->setBorder(1, colour::page);  // a button among labels: a thin frame shows it can be pressed
        QObject::connect(link, &QAbstractButton::clicked, [&app] { app.link(); });
        place(g, link, r, 0, Place().stick(Stick::right).padx(0, L.px(10)).pady(o.spaceAbove, 0));
        place(g, entryFor(app, p, o, stored), r, 1, Place().stick(Stick::left).pady(o.spaceAbove, 0));
        break;
      }
    }
  }
}

// Brick mode ticked while the part set holds no brick: its message on the page with the tick in
// view. The store holds the controls already; the way to the part selection stays open, where
// bricks can be chosen.
bool refuseBrickMode(App& app, AdvancedPage& p) {
  std::optional<std::string> refused = brickModeRefusal(app.store, app.catalogs);
  if (!refused) return false;
  if (p.message) p.message->setText(QString::fromStdString(*refused));
  if (PictureCheck* brick = p.tick(advancedControlIndex("pbrick"))) p.list->ensureWidgetVisible(brick);
  return true;
}

// every way out takes the controls first, then opens its page; a refused value keeps the page,
// but for the way to the colours while none is chosen, which is where that is mended
void leave(App& app, AdvancedPage& p, void (*next)(App&)) {
  const bool toChooseColours = next == cspecs && emptyColorChoice(app.catalogs, SetId::standard);
  if (!toChooseColours && refuseTypedValue(app, p)) return;
  collectPSpecsData(app, p);
  if (next == genSpecs && refuseBrickMode(app, p)) return;
  next(app);
}

}  // namespace

void pspecs(App& app) {
  const Layout& L = app.layout;
  auto page = std::make_shared<AdvancedPage>();
  pageFrame(app, {1, 1}, {0, 0, 0, 1}, 2);
  QGridLayout* g = app.grid();
  g->setRowMinimumHeight(0, L.px(175));
  g->setRowMinimumHeight(1, L.px(70));
  g->setRowMinimumHeight(2, L.px(60));
  g->setRowMinimumHeight(3, L.px(385));

  QLabel* title = makeLabel("Advanced Generation Options", app.font(36), colour::white, colour::page, 0);
  title->setObjectName("title");
  place(g, title, 1, 0, Place().span(2).stick(Stick::top));
  // a refused value's message, under the title
  page->message = fieldMessageLabel(app, "fieldMessage", 16, L.px(1200));
  place(g, page->message, 1, 0, Place().span(2).stick(Stick::bottom));

  // the options as one block in the middle of the list, two columns of equal weight
  auto* list = new ScrollList;
  list->setObjectName("pspecsList");
  auto* block = new QWidget;
  fillBackground(block, colour::white);
  block->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
  auto* options = new QGridLayout(block);
  options->setContentsMargins(0, L.px(10), 0, L.px(10));
  options->setSpacing(0);
  options->setColumnStretch(0, 1);
  options->setColumnStretch(1, 1);
  buildOptions(app, *page, options);
  list->rows()->addWidget(block, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
  list->rows()->setColumnStretch(0, 1);
  page->list = list;

  auto button = [&](const QString& text, const char* name, void (*next)(App&)) {
    return actionButton(
        app, name, text, 22, 30, 1, [&app, page, next] { leave(app, *page, next); }, colour::white, 0);
  };
  WrapButton* parts = button("Parts selection", "exitPSpecsA", aspecs);
  // the colours are chosen for a coloured model, and for any model while none is chosen (its
  // neutral colour must be one of them)
  if (app.store.doColor || emptyColorChoice(app.catalogs, SetId::standard)) {
    place(g, parts, 2, 0, Place().padx(L.px(100)));
    place(g, button("Colors selection", "exitPSpecsC", cspecs), 2, 1, Place().padx(0, L.px(100)));
  } else {
    place(g, parts, 2, 0, Place().span(2));
  }

  backButton(
      app, "exitPSpecsG", [&app, page] { leave(app, *page, genSpecs); }, colour::buttonFace, "Save");
  app.bindKey("Return", [&app, page] { leave(app, *page, genSpecs); });

  place(g, list, 3, 0, Place().span(2).stick(allSides).padx(L.px(130)).pady(L.px(30)));
  app.setWheelTarget(list);
  app.root()->setFocus();
}

}  // namespace kelvaro::frontend
