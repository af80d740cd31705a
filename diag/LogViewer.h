// Opens a finished debug log for the operator. WINDREL_VIEWER names the command to use (tests
// point it at a script); without it the desktop's default handler (xdg-open) opens the file.
#pragma once

#include <string>

#include "Status.h"

namespace windrel {

// Starts the viewer with `path` as its only argument, without a shell, and does not wait for
// it (a detached thread reaps it).
Status StartLogViewer(const std::string& path);

}  // namespace windrel
