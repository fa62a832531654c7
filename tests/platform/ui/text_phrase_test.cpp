// A label with a phrase shows that phrase in the current language; its authored text is the fallback,
// and a text set from code is never replaced by the phrase.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace {

struct Case {
  const char* phrase;
  const char* authored;
  const char* from_code;  // set before the label awakes; null for none
  const char* shown;
};

TEST(TextPhrase, ShowsThePhraseOfTheCurrentLanguageOrItsFallback) {
  const Case cases[] = {
      {"Button_Close", "Close", nullptr, "Fermer"},        {"Not_In_The_Sheet", "Close", nullptr, "Close"},
      {"Empty_In_The_Sheet", "Close", nullptr, "Close"},   {"", "Close", nullptr, "Close"},
      {"Button_Close", "Level 1", "Niveau 3", "Niveau 3"},
  };
  for (const Case& c : cases) {
    ui_test::UiScene ui;
    eng::phrases(ui.world).set_sheet("fr", {{"Button_Close", "Fermer"}, {"Empty_In_The_Sheet", ""}});
    eng::Node& label = ui.rect("Label", {0, 0}, {400, 100});
    label.set_active(false);
    auto& text = label.add_component<eng::Text>();
    text.text_ = c.authored;
    text.phrase_ = c.phrase;
    if (c.from_code) text.set_text(c.from_code);
    label.set_active(true);
    EXPECT_EQ(text.text(), c.shown) << "phrase '" << c.phrase << "'";
  }
}

}  // namespace
