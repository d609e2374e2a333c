#pragma once

#include <string>
#include <utility>

namespace sorvane::testing {

// Moves this test process (and the core hosts it starts afterwards) into a mount namespace of its
// own, with a user namespace when not root, so tests can mount tmpfs and bind mounts that nobody
// else sees and that vanish with the process. Call it before starting any thread. Returns the
// reason when the system does not allow it; empty on success.
std::string enter_private_mount_namespace();

// Mounts a tmpfs of `size_bytes` at `folder` (which must exist); the reason on failure.
std::string mount_tmpfs(const std::string& folder, unsigned long size_bytes,
                        unsigned long inodes = 0);
// Binds `from` at `to` (which must exist); the reason on failure.
std::string bind_mount(const std::string& from, const std::string& to);

// Unmounts a folder when it goes, so the temporary folder holding it can be removed whole.
class Unmounter {
  public:
    explicit Unmounter(std::string folder) : folder_(std::move(folder)) {}
    ~Unmounter();
    Unmounter(const Unmounter&) = delete;
    Unmounter& operator=(const Unmounter&) = delete;

  private:
    std::string folder_;
};

}  // namespace sorvane::testing
