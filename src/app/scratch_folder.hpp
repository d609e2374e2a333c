#pragma once

#include <string>

namespace sorvane::app {

// A private folder for what the web engine insists on writing besides the page's local storage
// (its HTTP cache, HSTS list, salts, the compiled network filter): in the session's runtime folder
// (memory, on a desktop), else the temporary folder. Removed when the app ends.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace sorvane::app
