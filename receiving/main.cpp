// velanIPHA: the arrival-desk registration program.
#include "receiving/forms/ProgramStart.h"

int main(int argc, char** argv)
{
    return RunVelanIPHA(argc, argv);
}
