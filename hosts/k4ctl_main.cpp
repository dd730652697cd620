// k4ctl: the command-line automation host of the XVekK4 camera control.
#include "module/XVekK4Module.h"
#include "hosts/k4ctl/Program.h"

int main(int argc, char** argv) {
    return k4ctl::Main(argc, argv, xvekk4::CreateControl);
}
