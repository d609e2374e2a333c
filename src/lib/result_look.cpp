/*
 * Chooses the name, description line and icon of a hit by its source, and treats a source other
 * than history, proc or trash as files. A file's icon comes from its kind, which file_kind looks
 * up by extension in a fixed table; only the media kind is split further, into audio and video.
 * Texts taken from the hit pass through to_valid_utf8 before they reach the result.
 */
#include "result_look.hpp"

#include <map>
#include <string_view>

#include "base/unicode.hpp"
#include "page_order.hpp"
#include "platform/platform_texts.hpp"

namespace sorvane {
namespace {

// The page's table of extensions, so a file gets the same kind here as in the window.
const std::map<std::string, std::string, std::less<>>& kinds_by_extension() {
    // Built once, on the first call, and only read afterwards; C++ makes that first initialization
    // safe between threads.
    static const std::map<std::string, std::string, std::less<>> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"doc", "pdf doc docx md markdown txt rtf odt pages tex epub ppt pptx key odp"},
            {"data", "xls xlsx csv tsv numbers ods json xml yaml yml toml sqlite db parquet"},
            {"img", "png jpg jpeg gif webp svg heic heif bmp tif tiff ico avif raw psd"},
            {"media", "mp4 mov mkv avi webm mp3 wav m4a flac ogg aac"},
            {"code",
             "js mjs cjs ts tsx jsx py rs go java kt swift c h cpp hpp cs rb php html htm css "
             "scss sh bash zsh ps1 lua sql vue svelte"},
            {"arch", "zip gz tgz tar 7z rar bz2 xz dmg iso"},
        };
        std::map<std::string, std::string, std::less<>> built;
        for (const auto& [kind, extensions] : rows) {
            std::string_view list = extensions;
            while (!list.empty()) {
                const auto space = list.find(' ');
                // emplace keeps an entry that is already there, so an extension listed under two
                // kinds would stay with the earlier row.
                built.emplace(std::string(list.substr(0, space)), kind);
                list = space == std::string_view::npos ? "" : list.substr(space + 1);
            }
        }
        return built;
    }();
    return table;
}

// "a.tar.GZ" gives "gz" and ".bashrc" gives "bashrc". A dot that belongs to a folder, as in
// "a.b/c", leaves a separator in the rest and counts as no extension.
std::string extension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot + 1);
    if (ext.find_first_of("/\\") != std::string::npos) return "";
    return lower_utf8(to_valid_utf8(ext));
}

// These must also stand in the table's media row, since file_icon asks only for that kind. An
// audio extension added there but not here gets the video icon.
bool is_audio(const std::string& name) {
    const std::string ext = extension(name);
    for (const char* audio : {"mp3", "wav", "m4a", "flac", "ogg", "aac"})
        if (ext == audio) return true;
    return false;
}

// Icon names of the freedesktop icon naming specification, which every icon theme provides.
std::string file_icon(const std::string& name) {
    const std::string kind = file_kind(name);
    if (kind == "doc") return "x-office-document";
    if (kind == "data") return "x-office-spreadsheet";
    if (kind == "img") return "image-x-generic";
    if (kind == "media") return is_audio(name) ? "audio-x-generic" : "video-x-generic";
    if (kind == "code") return "text-x-script";
    if (kind == "arch") return "package-x-generic";
    return "text-x-generic";
}

// "/srv/a.txt" gives "/srv" and "/a.txt" gives "/", where a plain cut would leave nothing. A path
// without a slash comes back whole.
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// A name without an extension looks up the empty text, which no row holds, and so ends as "other".
std::string file_kind(const std::string& name) {
    const auto& table = kinds_by_extension();
    auto found = table.find(extension(name));
    return found == table.end() ? "other" : found->second;
}

ResultLook result_look(const Hit& hit) {
    ResultLook look;
    look.name = to_valid_utf8(listed_name(hit));
    if (hit.s == "history") {
        look.description = to_valid_utf8(hit.url.value_or(hit.p));
        look.icon = "text-html";
    } else if (hit.s == "proc") {
        look.description = to_valid_utf8(hit.p);
        look.icon = "application-x-executable";
    } else if (hit.s == "trash") {
        look.description =
            std::string(platform_texts::bin_label) + ", from " + to_valid_utf8(folder_of(hit.p));
        look.icon = "user-trash";
    } else {
        look.description = to_valid_utf8(folder_of(hit.p));
        // The folder test comes first, so a folder named "photos.png" does not get a picture's
        // icon. An absent k compares unequal and goes on to file_icon.
        look.icon = hit.k == "folder" ? "folder" : file_icon(hit.n);
    }
    return look;
}

}  // namespace sorvane
