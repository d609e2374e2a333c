/*
 * Turns the running processes into search hits. processes_source takes one process list, looks up
 * names for the users found in it and passes both to process_hits, which works on its arguments
 * alone and so can be run on a made-up list.
 */
#include "processes_source.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace sorvane {
namespace {

constexpr std::size_t max_process_hits = 100;

std::string user_name(const platform::ProcessInfo& process,
                      const std::map<uid_t, std::string>& user_names) {
    // Both the uid and its account name can be absent; either gap ends in the same fallback text.
    if (process.uid) {
        auto account = user_names.find(*process.uid);
        if (account != user_names.end()) return account->second;
    }
    return "unknown user";
}

Hit process_hit(const platform::ProcessInfo& process,
                const std::map<uid_t, std::string>& user_names) {
    Hit hit;
    hit.n = process.name + " \u00B7 pid " + std::to_string(process.pid);
    // Without an executable path the hit shows owner and name instead, such as "root/kthreadd".
    hit.p = process.exe ? *process.exe : user_name(process, user_names) + "/" + process.name;
    hit.s = "proc";
    hit.src = "Running processes";
    hit.k = "proc";
    hit.t = process.start_seconds * 1000;
    return hit;
}

std::set<uid_t> owners(const std::vector<platform::ProcessInfo>& processes) {
    std::set<uid_t> uids;
    for (const auto& process : processes)
        if (process.uid) uids.insert(*process.uid);
    return uids;
}

}  // namespace

Hits process_hits(const std::vector<platform::ProcessInfo>& processes,
                  const std::map<uid_t, std::string>& user_names, const Tokens& tokens) {
    Hits hits;
    std::string match_text;
    for (const auto& process : processes) {
        // match_text is one buffer reused for every process; a process whose text cannot be
        // lowered is skipped.
        if (!lower_utf8_into(process.name + " " + process.exe.value_or(""), match_text)) continue;
        if (tokens.all_in(match_text)) hits.push_back(process_hit(process, user_names));
    }
    // Length is counted in bytes and includes the pid, so "bash" with pid 7 comes before "sh" with
    // pid 1234. The cut comes after the sort, so the longest names are dropped.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.n.size() < b.n.size(); });
    if (hits.size() > max_process_hits) hits.resize(max_process_hits);
    return hits;
}

Hits processes_source(const SourceIds& sources, const Tokens& tokens) {
    if (!wants(sources, "proc")) return Hits{};
    auto processes = platform::list_processes();
    return process_hits(processes, platform::user_names(owners(processes)), tokens);
}

}  // namespace sorvane
