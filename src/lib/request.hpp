#pragma once

#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"

namespace sorvane {

// One call as it arrives from outside: a JSON object naming its command.
struct Request {
    Json id;  // a number, a string or null; comes back unchanged with the answer
    std::string command;
    Json args;  // an empty object when the request has none
};

// Reads one request. Refuses, with a sentence that says what is wrong: text that is not JSON
// (a lone UTF-16 surrogate is named as such), arrays or objects nested more than 32 deep, a value
// that is not an object with a string "cmd", and an "id" that is not a number, a string or null (an
// id is echoed back, so it stays flat).
Result<Request> decode_request(std::string_view text);

}  // namespace sorvane
