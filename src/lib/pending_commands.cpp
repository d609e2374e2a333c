#include "pending_commands.hpp"

#include "args.hpp"
#include "command_table.hpp"

namespace sorvane {
namespace {

Result<Job> not_yet() {
    return Job([]() -> Result<Json> { return fail(NOT_AVAILABLE_YET); });
}

// Decodes one required argument with `read`, then answers that the command is not there yet.
template <class Read>
Result<Job> decode_then_not_yet(const char* command, Json& args, Read read) {
    ArgReader reader(command, args);
    auto decoded = read(reader);
    if (!decoded) return Failure{decoded.error()};
    return not_yet();
}

}  // namespace

Result<Job> prepare_trash_restore(Json& args) {
    return decode_then_not_yet("trash_restore", args, [](ArgReader& r) { return r.texts("ids"); });
}

}  // namespace sorvane
