#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The "file://" URI of an absolute path: every byte but the unreserved characters and "/" is
// percent-encoded, so any file name, valid UTF-8 or not, survives the trip.
std::string file_uri(std::string_view absolute_path);

}  // namespace sorvane
