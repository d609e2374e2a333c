/*
 * Checks which command lines about_answer replies to with a text and which it leaves to the
 * program, by running a table of argument lists through one helper.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/about_arguments.hpp"

namespace sorvane {
namespace {

// Puts a program name in front, as a real argv has. The pointers borrow from `arguments`, which
// outlives the call.
std::optional<std::string> answer_for(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"sorvane"};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    return about_answer(static_cast<int>(argv.size()), argv.data(), "the help\n");
}

TEST(AboutArguments, HelpAndVersionAnswerAndAnythingElseStartsTheProgram) {
    const std::string version = std::string("Sorvane ") + SORVANE_VERSION + "\n";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> answer;
    };
    // Only the exact long spellings count, at any position, so short forms, other capitals and
    // "--version=1" give no answer.
    for (const auto& c : std::vector<Case>{
             {{"--version"}, version},
             {{"--help"}, "the help\n"},
             {{"--automation", "--version"}, version},
             {{"--help", "--version"}, "the help\n"},  // the first of the two decides
             {{"--version", "--help"}, version},
             {{}, std::nullopt},
             {{"-v"}, std::nullopt},
             {{"-h"}, std::nullopt},
             {{"--Version"}, std::nullopt},
             {{"--version=1"}, std::nullopt},
             {{"version"}, std::nullopt},
             {{"--automation"}, std::nullopt},
         })
        EXPECT_EQ(answer_for(c.arguments), c.answer) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(version_line(), std::string("Sorvane ") + SORVANE_VERSION + "\n");
    // The program's own path is never looked at.
    const char* own[] = {"--version"};
    // With a count of 1 there is only the program name, so even "--version" there must give
    // nothing.
    EXPECT_EQ(about_answer(1, own, "help"), std::nullopt);
}

}  // namespace
}  // namespace sorvane
