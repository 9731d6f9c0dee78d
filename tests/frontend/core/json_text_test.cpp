/*
 * Tests jsonText and jsonQuote. An ordered_json document keeps insertion order and is written with
 * ", " and ": " separators. Doubles keep a point or exponent, as in 45.0 and 1e-05, and non-finite
 * numbers use their JavaScript names.
 */
#include "frontend/core/json_text.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

TEST(JsonText, SeparatorsOrderAndNumberForms) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  doc["base_size"] = 30;
  doc["xrot"] = 45.0;
  doc["v_pvcap"] = 0.05;
  doc["tiny"] = 1e-05;
  doc["snot"] = true;
  doc["parts"] = {"3023", "3001"};
  doc["colors"] = nlohmann::ordered_json::array();
  doc["image_map"] = {{"kvllp_empty_", "/"}};
  EXPECT_EQ(jsonText(doc),
            "{\"base_size\": 30, \"xrot\": 45.0, \"v_pvcap\": 0.05, \"tiny\": 1e-05, \"snot\": true, "
            "\"parts\": [\"3023\", \"3001\"], \"colors\": [], \"image_map\": {\"kvllp_empty_\": \"/\"}}");
}

TEST(JsonText, EscapesEverythingOutsidePrintableAscii) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"it's \"quoted\" \\ here", "\"it's \\\"quoted\\\" \\\\ here\""},
      {"a\nb\rc\td\be\ff", "\"a\\nb\\rc\\td\\be\\ff\""},
      {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
      {"Caf\xc3\xa9", "\"Caf\\u00e9\""},
      {"\xe2\x82\xac", "\"\\u20ac\""},
      {"\xf0\x9f\xa7\xb1", "\"\\ud83e\\uddf1\""},  // a brick beyond the first plane: a surrogate pair
      {"bad\xff", "\"bad\\ufffd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(jsonQuote(c.in), c.out) << c.out;
}

TEST(JsonText, NonFiniteNumbersAsTheirJavaScriptNames) {
  nlohmann::ordered_json doc = {std::nan(""), INFINITY, -INFINITY};
  EXPECT_EQ(jsonText(doc), "[NaN, Infinity, -Infinity]");
}

}  // namespace
}  // namespace kelvaro::frontend
