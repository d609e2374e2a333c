#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "base/result.hpp"

// Where the current user's trashes are: the home trash and one per mounted volume.
namespace sorvane::platform {

struct TrashDir {
    std::string path;        // the folder holding files/ and info/
    std::string volume_top;  // relative Path= values are joined to this
    bool home = false;       // items of a volume's trash must stay on that volume
};

// $XDG_DATA_HOME/Trash, with $HOME/.local/share when XDG_DATA_HOME is unset or relative.
std::string home_trash_path();

// Every trash that exists now and may be read: the home trash, then each volume's
// $topdir/.Trash/$uid (only below a sticky, unlinked .Trash) and $topdir/.Trash-$uid, each once.
std::vector<TrashDir> existing_trash_dirs();

// The trash on the file system `device` of the item at `real_path` (its folder's links resolved),
// created when missing. Fails with the reason when that file system has no usable trash.
Result<TrashDir> trash_dir_for(const std::string& real_path, dev_t device);

// The longest mount point that holds `real_path`.
std::string mount_point_of(const std::string& real_path);

}  // namespace sorvane::platform
