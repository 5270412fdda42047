// ysetup: the installer, uninstaller and update manager in one program.
#include "app/main/YProgramStart.h"

int main(int argc, char** argv)
{
    return YRunProgram(argc, argv);
}
