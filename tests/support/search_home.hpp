#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "history_fixture.hpp"
#include "process_probe.hpp"
#include "trash_fixture.hpp"

namespace sorvane::testing {

// A small home for whole searches: files and a folder named after `word` (one deep in an
// archive), a browser history with a page about it, a draft in the Trash and a running program
// whose name no other process on the machine has. No locate program is on PATH, so the home
// folder is walked.
class SearchHome {
  public:
    explicit SearchHome(const std::string& stem = "budget")
        : word(stem),
          home(dir / "home"),
          program_word("svwatch" + std::to_string(getpid())),
          spreadsheet(dir.file("home/Documents/" + word + "-2026.xlsx", "numbers")),
          folder(dir.folder("home/Documents/old " + word)),
          deep(dir.file("home/Archive/2019/taxes/q1/" + word + ".txt", "old")),
          song(dir.file("home/Music/song.mp3", "la")),
          trash(dir / "home/.local/share/Trash"),
          page("https://example.com/" + word + "?session=1"),
          probe(dir / ("bin-probe/" + program_word)) {
        write_chrome_history(dir / "home/.config/google-chrome/Default/History",
                             {{page, "Family " + word + " planner", wall_clock_ms() - 3'600'000},
                              {"https://news.example.org/", "News", wall_clock_ms()}});
        put_trash_item(
            trash, word + "-draft.ods",
            info_text(home + "/Documents/" + word + "-draft.ods", "2026-10-01T10:00:00"));
        dir.folder("bin");
        probe.wait_until_running();
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + home, "XDG_DATA_HOME=" + (home + "/.local/share"),
                "XDG_CONFIG_HOME=" + (home + "/.config"), "LOCATE_PATH=" + (dir / "no-index"),
                "PATH=" + bin()};
    }
    // Where a test puts the programs the search may start (xdg-open, the window).
    std::string bin() const { return dir / "bin"; }
    std::string trashed() const { return trash + "/files/" + word + "-draft.ods"; }

    TempDir dir;
    std::string word;
    std::string home;
    std::string program_word;
    std::string spreadsheet, folder, deep, song;
    std::string trash;
    std::string page;
    ProcessProbe probe;
};

}  // namespace sorvane::testing
