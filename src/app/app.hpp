#pragma once

namespace sorvane::app {

// The Sorvane app: the argument check, the one window with its page, the shortcut, the event loop.
int run_app(int argc, char** argv);

}  // namespace sorvane::app
