#include "browser_profiles.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "base/unicode.hpp"
#include "platform/environment.hpp"
#include "platform/file_info.hpp"
#include "platform/folder_listing.hpp"

namespace sorvane {
namespace {

// Where one Chrome-family browser keeps its user-data folders on Linux: below XDG_CONFIG_HOME
// (the stable channel first, then beta and development channels, which count as the same
// browser), then inside its Flatpak and Snap homes, both relative to HOME.
struct ChromeFamilyBrowser {
    const char* name;
    std::vector<const char*> config_folders;
    std::vector<const char*> sandboxed_folders;
};

const std::vector<ChromeFamilyBrowser>& chrome_family() {
    static const std::vector<ChromeFamilyBrowser> browsers = {
        {"Chrome",
         {"google-chrome", "google-chrome-beta", "google-chrome-unstable", "google-chrome-canary"},
         {".var/app/com.google.Chrome/config/google-chrome",
          ".var/app/com.google.ChromeDev/config/google-chrome-unstable"}},
        {"Chromium",
         {"chromium"},
         {".var/app/org.chromium.Chromium/config/chromium", "snap/chromium/common/chromium"}},
        {"Brave",
         {"BraveSoftware/Brave-Browser", "BraveSoftware/Brave-Browser-Beta",
          "BraveSoftware/Brave-Browser-Dev", "BraveSoftware/Brave-Browser-Nightly"},
         {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
          "snap/brave/current/.config/BraveSoftware/Brave-Browser"}},
        {"Edge",
         {"microsoft-edge", "microsoft-edge-beta", "microsoft-edge-dev"},
         {".var/app/com.microsoft.Edge/config/microsoft-edge",
          ".var/app/com.microsoft.EdgeDev/config/microsoft-edge-dev"}},
        {"Vivaldi",
         {"vivaldi", "vivaldi-snapshot"},
         {".var/app/com.vivaldi.Vivaldi/config/vivaldi", "snap/vivaldi/current/.config/vivaldi"}},
    };
    return browsers;
}

// Firefox keeps every channel's profiles in one folder; it moved below XDG_CONFIG_HOME in newer
// releases, and Snap and Flatpak give it homes of their own.
std::vector<std::string> firefox_folders(const std::string& home, const std::string& config) {
    return {
        home + "/.mozilla/firefox",
        config + "/mozilla/firefox",
        home + "/snap/firefox/common/.mozilla/firefox",
        home + "/.var/app/org.mozilla.firefox/.mozilla/firefox",
        home + "/.var/app/org.mozilla.firefox/config/mozilla/firefox",
    };
}

// A folder's entry names in name order, so discovery is the same on every run; empty when the
// folder cannot be listed.
std::vector<std::string> sorted_entries(const std::string& folder) {
    std::vector<std::string> names;
    auto opened = platform::OpenFolder::open(folder, platform::OpenFolder::Follow::Link);
    if (!opened) return names;
    platform::FolderListing listing(*opened);
    platform::FolderListing::Entry entry;
    while (listing.next(entry)) names.emplace_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

bool is_chrome_profile_folder(const std::string& name) {
    return name == "Default" || (name.size() >= 8 && name.starts_with("Profile "));
}

// "xk2j9c1a.default-release" is shown as "default-release".
std::string firefox_profile_name(const std::string& folder_name) {
    auto dot = folder_name.find('.');
    return dot == std::string::npos ? folder_name : folder_name.substr(dot + 1);
}

class ProfileCollector {
  public:
    std::vector<HistoryProfile> profiles;

    // Adds the profile when `database` is a file (links followed) not already listed.
    void offer(const char* browser, const std::string& profile, std::string database,
               bool firefox) {
        auto info = platform::look_at(database);
        if (!info || info->kind != platform::FileState::Kind::Regular) return;
        if (!seen_.insert({info->device, info->inode}).second) return;
        profiles.push_back({browser, to_valid_utf8(profile), std::move(database), firefox});
    }

  private:
    std::set<std::pair<dev_t, ino_t>> seen_;
};

void collect_chrome_user_data(ProfileCollector& out, const char* browser,
                              const std::string& user_data) {
    for (const auto& entry : sorted_entries(user_data))
        if (is_chrome_profile_folder(entry))
            out.offer(browser, entry, user_data + "/" + entry + "/History", false);
}

void collect_firefox_folder(ProfileCollector& out, const std::string& folder) {
    for (const auto& entry : sorted_entries(folder))
        out.offer("Firefox", firefox_profile_name(entry), folder + "/" + entry + "/places.sqlite",
                  true);
}

}  // namespace

std::vector<HistoryProfile> discover_profiles() {
    const auto home_folder = platform::home_folder();
    if (!home_folder) return {};
    const std::string& home = *home_folder;
    const std::string config = platform::config_home(home);

    ProfileCollector out;
    for (const auto& browser : chrome_family()) {
        for (const char* folder : browser.config_folders)
            collect_chrome_user_data(out, browser.name, config + "/" + folder);
        for (const char* folder : browser.sandboxed_folders)
            collect_chrome_user_data(out, browser.name, home + "/" + folder);
    }
    for (const auto& folder : firefox_folders(home, config)) collect_firefox_folder(out, folder);
    return std::move(out.profiles);
}

}  // namespace sorvane
