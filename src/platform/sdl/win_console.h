// px719.exe is a GUI program on Windows, so it starts without a console of
// its own. When it was started from a console (cmd, PowerShell), this points
// stdout and stderr at that console, so that --help, --version and error
// lines are seen; streams already redirected to a file or pipe are kept.
// Does nothing on other systems.
#pragma once

namespace px {

void AttachParentConsole();

}  // namespace px
