// The program's icon: a chip on a green board, painted at the sizes the window manager asks for.
#pragma once

#include <QIcon>

namespace ts8840::shell {

[[nodiscard]] QIcon ProgramIcon();

}  // namespace ts8840::shell
