// k4tool: the operator's program of the XVekK4 camera control.
#include "hosts/k4tool/Program.h"

int main(int argc, char** argv) {
    return k4tool::Main(argc, argv);
}
