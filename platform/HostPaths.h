// Where the running program lives. Libraries loaded by a host program use the
// host's folder (the folder of /proc/self/exe), never their own.
#pragma once
#include <QString>

namespace vln {

// Full path of the running executable.
QString hostProgramPath();
// Folder of the running executable, with a trailing '/'.
QString hostProgramDir();
// gp.ini beside the host program.
QString gpIniPath();

} // namespace vln
