// k4ctl: the command-line automation host of the XVekK4 camera control.
#include "hosts/k4ctl/Program.h"
#include "module/XVekK4Module.h"

int main(int argc, char** argv) {
    return k4ctl::Main(argc, argv, xvekk4::CreateControl);
}
