#pragma once

namespace sorvane {

// Drops everything the session gathered: every walk, the latest Trash listing and the latest
// clean-up scan (which is also stopped).
void forget_everything();

}  // namespace sorvane
