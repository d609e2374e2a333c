#include <gtest/gtest.h>

#include "support/host_process.hpp"

namespace sorvane {
namespace {

using testing::HostProcess;

TEST(HostProtocol, AnswersEachRequestById) {
    HostProcess host;
    Json answer = host.call("cleanup_progress");
    EXPECT_EQ(answer["ok"].dump(), R"({"phase":0,"files":0,"compared":0,"to_compare":0})");
}

}  // namespace
}  // namespace sorvane
