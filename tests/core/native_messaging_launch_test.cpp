/*
 * Checks which command lines is_native_messaging_launch accepts, using a helper that turns a list
 * of strings into argc and argv.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/native_messaging_launch.hpp"

namespace sorvane {
namespace {

bool launched_with(const std::vector<std::string>& arguments) {
    // The first entry stands for the program's path. The other pointers borrow from arguments,
    // which outlives the call.
    std::vector<const char*> argv{"sorvane"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    return is_native_messaging_launch(static_cast<int>(argv.size()), argv.data());
}

TEST(NativeMessagingLaunch, ExtensionOriginsAndTheIdentifierEndTheProcess) {
    struct Case {
        std::vector<std::string> arguments;
        bool ends;
    };
    // The prefix must stand at the very start of an argument and match in case, but that argument
    // need not be the first. The bare 19-character prefix is enough; one character less is not.
    for (const auto& c : std::vector<Case>{
             {{"chrome-extension://abcdefghijklmnop/"}, true},
             {{"chrome-extension://"}, true},  // exactly 19 characters
             {{"--parent-window=0", "chrome-extension://x/"}, true},
             {{TABS_EXTENSION_ID}, true},
             {{"chrome-extension:/"}, false},  // 18 characters
             {{"abcdefghijklmnopqr"}, false},
             {{"sorvanetabsextensio"}, false},
             {{"Chrome-Extension://abcdefghijklmnop/"}, false},
             {{"x-chrome-extension://abcdefghijklmnop/"}, false},
             {{}, false},
         })
        EXPECT_EQ(launched_with(c.arguments), c.ends) << ::testing::PrintToString(c.arguments);
    // The program's own path is never looked at.
    const char* own[] = {"chrome-extension://abcdefghijklmnop/"};
    EXPECT_FALSE(is_native_messaging_launch(1, own));
}

}  // namespace
}  // namespace sorvane
