// One request line through the real decoder and command table, as the core host takes it.
//
// Every command runs for real, so the harness keeps them inside a scratch folder: HOME, the XDG
// folders and the current folder point there, PATH holds no program (no plocate, no xdg-open) and
// there is no session bus. A request whose text holds an absolute path or a ".." element is not run
// (it could name the machine's own files), and after each request `forget` drops its walks and
// scan, so state does not pile up from one input to the next.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

#include "lib/bridge.hpp"
#include "lib/request.hpp"

namespace {

using sorvane::Json;
using sorvane::Result;

std::string scratch;

void write(const std::string& path, std::string_view text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// A small home to search, scan and move things in: duplicates, a text file, an image.
void make_scratch_home() {
    char pattern[] = "/tmp/sorvane-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    scratch = pattern;
    // Gone when the run ends; a run that crashes leaves it to look at.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    for (const char* folder : {"/docs", "/docs/sub", "/bin", "/data", "/config"})
        if (mkdir((scratch + folder).c_str(), 0700) != 0) std::abort();
    write(scratch + "/docs/a.bin", std::string(5000, 'd'));
    write(scratch + "/docs/sub/b.bin", std::string(5000, 'd'));
    write(scratch + "/docs/report.txt", "quarterly report\n");
    write(scratch + "/docs/pic.png", "\x89PNG\r\n\x1a\n");
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("PATH", (scratch + "/bin").c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("LOCATE_PATH");
    if (chdir((scratch + "/docs").c_str()) != 0) std::abort();
}

// Whether any text in the value could reach outside the scratch folder.
bool leaves_scratch(const Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return text.find('/') == 0 || text.find("..") != std::string::npos ||
               text.find('~') != std::string::npos;
    }
    if (value.is_structured())
        for (const auto& item : value)
            if (leaves_scratch(item)) return true;
    return false;
}

Result<Json> call(const std::string& name, Json args) {
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto answer = promise->get_future();
    sorvane::dispatch(name, std::move(args),
                      [promise](Result<Json> result) { promise->set_value(std::move(result)); });
    return answer.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_scratch_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = sorvane::decode_request(line);
    if (!request) {
        if (request.error().empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (leaves_scratch(request->args)) return 0;
    Result<Json> answer = call(request->command, std::move(request->args));
    // The host writes every answer as one line of JSON.
    Json out = Json::object();
    out["id"] = request->id;
    if (answer.ok()) {
        out["ok"] = std::move(answer).value();
    } else {
        if (answer.error().empty()) std::abort();
        out["err"] = answer.error();
    }
    const std::string text = out.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.find('\n') != std::string::npos) std::abort();
    call("forget", Json::object());
    return 0;
}
