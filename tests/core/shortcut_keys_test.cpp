#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/shortcut_keys.hpp"

namespace sorvane {
namespace {

TEST(ShortcutKeys, DesktopDescriptionsBecomeThePageKeyCaps) {
    struct Case {
        const char* description;
        std::optional<std::string> label;
    };
    for (const auto& c : std::vector<Case>{
             {"Ctrl+Shift+Space", "Ctrl Shift Space"},
             {"CTRL+SHIFT+space", "Ctrl Shift Space"},       // the notation apps ask in
             {"<Control><Shift>space", "Ctrl Shift Space"},  // GTK's accelerators
             {"<Primary><Alt>k", "Ctrl Alt K"},
             {"Meta+F2", "Super F2"},
             {"LOGO+return", "Super Return"},
             {"  Ctrl +  Alt + Delete ", "Ctrl Alt Delete"},
             {"Ctrl++", "Ctrl +"},  // the plus key itself
             {"CTRL+plus", "Ctrl +"},
             {"+", "+"},
             {"Alt+Page_Up", "Alt Page_Up"},
             {"Strg+Umschalt+Leertaste",
              "Strg Umschalt Leertaste"},  // words kept as the desktop writes them
             {"Ctrl+é", "Ctrl é"},
             {"", std::nullopt},  // bound, but to no keys
             {"   ", std::nullopt},
             {"<>", std::nullopt},
         }) {
        EXPECT_EQ(shortcut_keys_label(c.description), c.label) << c.description;
    }
}

}  // namespace
}  // namespace sorvane
