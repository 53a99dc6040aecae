#pragma once
// Opens the addresses Application::OpenURL accepted in the user's browser through
// SDL (which starts the desktop's opener with the address as one argument).

namespace engine {

/// Makes SDL the opener of Application::OpenURL; a failure to open is logged.
void InstallSdlUrlOpener();

}  // namespace engine
