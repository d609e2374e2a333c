#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvane::platform {

// One running process, as /proc shows it.
struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string name;  // valid UTF-8; the full program name, not the kernel's 15 bytes
    std::optional<std::string> exe;  // valid UTF-8; none when the system withholds it
    std::optional<uid_t> uid;        // the real user id
    std::int64_t start_seconds = 0;  // since 1970-01-01 UTC
};

// Every process alive while /proc is read, in process-id order. A process that ends during the
// reading is left out, and so is one that has ended but not yet been reaped.
std::vector<ProcessInfo> list_processes();

// One process by id while it is alive (not ended, not a zombie); nothing otherwise.
std::optional<ProcessInfo> find_process(std::uint32_t pid);

// The account names of these user ids from the system's user database (NSS, so network accounts
// too); ids without an account are left out.
std::map<uid_t, std::string> user_names(const std::set<uid_t>& uids);

}  // namespace sorvane::platform
