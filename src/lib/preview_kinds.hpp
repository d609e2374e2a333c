#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The extension of a path's last element, lower-cased: the part after its last ".". A name whose
// only "." is its first character has none, and neither has a name without a ".".
std::optional<std::string> preview_extension(std::string_view path);

// The media type of an image extension that previews as a picture, or nullptr.
const char* image_media_type(std::string_view extension);

// Documents, archives and media: never opened for a preview.
bool is_no_preview_extension(std::string_view extension);

}  // namespace sorvane
