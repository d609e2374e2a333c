#include "reveal.hpp"

#include <filesystem>

#include "base/args.hpp"
#include "platform/file_info.hpp"
#include "platform/file_manager.hpp"
#include "platform/xdg_open.hpp"

namespace sorvane {
namespace {

// Byte for byte: "HTTPS://" or "file://" is not handed on.
bool is_web_address(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

Result<Json> answer(const std::optional<Failure>& failure) {
    if (failure) return *failure;
    return Json(nullptr);
}

// A URI needs an absolute path; a relative one is taken from the working folder.
std::string absolute(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::error_code ignored;
    auto full = std::filesystem::absolute(path, ignored);
    return full.empty() ? path : full.string();
}

}  // namespace

Result<Json> reveal(const std::optional<std::string>& path, const std::optional<std::string>& url) {
    if (url) {
        if (!is_web_address(*url)) return fail("only web addresses can be opened");
        return answer(xdg_open(*url));
    }
    if (!path) return fail("nothing to reveal");
    if (!platform::exists(*path)) return fail("that location no longer exists");
    return answer(show_item_in_file_manager(absolute(*path)));
}

Result<Job> prepare_reveal(Json& args) {
    ArgReader reader("reveal", args);
    auto path = reader.optional_path("path", "path_bytes");
    if (!path) return Failure{path.error()};
    auto url = reader.optional_text("url");
    if (!url) return Failure{url.error()};
    // The opener would end the address at a NUL and open a shorter one than was checked.
    if (*url && url->value().find('\0') != std::string::npos)
        return reader.invalid("url", "an address cannot hold a NUL character");
    return Job([path = std::move(*path), url = std::move(*url)] { return reveal(path, url); });
}

}  // namespace sorvane
