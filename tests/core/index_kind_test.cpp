/*
 * Checks how an index program and its database are chosen from a LocateSetup, which holds a search
 * path, an optional LOCATE_PATH value and two default database paths. The fixture fills a
 * temporary folder with fake programs and databases, and setup() puts the wanted programs on the
 * search path. The table test then compares the fields of the IndexKind that choose_index_kind
 * returns, with HomeWalk as the result when nothing usable is found. The last test calls
 * index_kind() from several threads and compares their answers.
 */
#include "sources/files/index/index_kind.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/fake_program.hpp"
#include "support/fixture.hpp"

namespace sorvane {
namespace {

using testing::TempDir;
using testing::write_script;
using Type = IndexKind::Type;

// Fake locate programs in their own folders and fake databases; the chooser only looks at files.
class IndexKindChoice : public ::testing::Test {
  protected:
    IndexKindChoice() {
        for (const char* program : {"plocate", "mlocate", "locate"})
            write_script(dir / (std::string("bin-") + program + "/" + program), "exit 0\n");
        testing::write_file(dir / "plocate.db", "p");
        testing::write_file(dir / "mlocate.db", "m");
        testing::write_file(dir / "mine.db", "x");
        // A folder with a database's name: it exists, so the chooser must tell a folder from a
        // file.
        testing::make_folders(dir / "a-folder.db");
    }

    LocateSetup setup(const std::vector<std::string>& programs,
                      std::optional<std::string> locate_path = std::nullopt) {
        LocateSetup s;
        // Folders are added in the order given, so {"plocate", "mlocate"} appends
        // ":<dir>/bin-plocate:<dir>/bin-mlocate".
        for (const auto& program : programs) s.search_path += ":" + (dir / ("bin-" + program));
        s.locate_path = std::move(locate_path);
        s.plocate_database = dir / "plocate.db";
        s.mlocate_database = dir / "mlocate.db";
        return s;
    }

    TempDir dir;
};

TEST_F(IndexKindChoice, TakesTheFirstProgramWithAReadableDatabase) {
    // The first case lists plocate last and still expects it, so program preference beats search
    // path order. A LOCATE_PATH whose entries are all absent falls back to the usual database, but
    // one naming a folder ends in HomeWalk.
    const struct {
        std::vector<std::string> programs;
        std::optional<std::string> locate_path;
        std::vector<std::string> missing;  // databases removed first
        Type type;
        std::string program;
        std::string database;
        bool takes_all;
    } cases[] = {
        {{"locate", "mlocate", "plocate"},
         {},
         {},
         Type::LocateProgram,
         "plocate",
         dir / "plocate.db",
         true},
        {{"mlocate", "locate"}, {}, {}, Type::LocateProgram, "mlocate", dir / "mlocate.db", true},
        {{"locate"}, {}, {}, Type::LocateProgram, "locate", dir / "plocate.db", false},
        {{"locate"}, {}, {"plocate.db"}, Type::LocateProgram, "locate", dir / "mlocate.db", false},
        // plocate cannot read mlocate's database; mlocate can.
        {{"plocate", "mlocate"},
         {},
         {"plocate.db"},
         Type::LocateProgram,
         "mlocate",
         dir / "mlocate.db",
         true},
        {{"plocate"}, {}, {"plocate.db"}, Type::HomeWalk, "", "", false},
        {{}, {}, {}, Type::HomeWalk, "", "", false},
        // The first LOCATE_PATH entry that exists wins over the usual place.
        {{"plocate"},
         ":" + (dir / "gone.db") + "::" + (dir / "mine.db") + ":" + (dir / "p.db"),
         {},
         Type::LocateProgram,
         "plocate",
         dir / "mine.db",
         true},
        {{"plocate"},
         dir / "gone.db",
         {},
         Type::LocateProgram,
         "plocate",
         dir / "plocate.db",
         true},
        {{"plocate"}, dir / "a-folder.db", {}, Type::HomeWalk, "", "", false},
        {{"plocate"}, "", {}, Type::LocateProgram, "plocate", dir / "plocate.db", true},
    };
    for (const auto& c : cases) {
        // All cases share one folder, so whatever is removed here has to be written back at the
        // end of the round, or later cases would start without it.
        for (const auto& gone : c.missing) std::remove((dir / gone).c_str());
        const IndexKind kind = choose_index_kind(setup(c.programs, c.locate_path));
        EXPECT_EQ(kind.type, c.type) << ::testing::PrintToString(c.programs);
        EXPECT_EQ(kind.program, c.program);
        EXPECT_EQ(kind.database, c.database);
        EXPECT_EQ(kind.takes_all, c.takes_all);
        for (const auto& gone : c.missing) testing::write_file(dir / gone, "again");
    }
}

TEST_F(IndexKindChoice, IgnoresProgramsThatCannotRun) {
    // The name and the folder both fit and plocate.db is readable, so only the lack of permission
    // to run can lead to HomeWalk.
    testing::write_file(dir / "bin-plain/plocate", "not executable");
    LocateSetup s = setup({});
    s.search_path = dir / "bin-plain";
    EXPECT_EQ(choose_index_kind(s).type, Type::HomeWalk);
}

TEST(IndexKindConcurrency, EveryCallerGetsTheOneDecision) {
    // Sized before the threads start, because each thread keeps a reference to its own element and
    // a growing vector would move them.
    std::vector<IndexKind> seen(8);
    std::vector<std::thread> callers;
    for (auto& kind : seen) callers.emplace_back([&kind] { kind = index_kind(); });
    for (auto& caller : callers) caller.join();
    // Only agreement is checked, not which kind was chosen.
    for (const auto& kind : seen) {
        EXPECT_EQ(kind.type, seen[0].type);
        EXPECT_EQ(kind.database, seen[0].database);
    }
}

}  // namespace
}  // namespace sorvane
