/* A C program built with `pkg-config --cflags --libs vekk4comm`: one query on COM1. */
#include <stdio.h>

#include <VekK4Comm.h>

int main(void) {
    char model[12] = "";
    if (VekK4InitComm(1) != 0 || VekK4GetModelName(1, model) != 0) {
        puts("no camera on COM1");
        return 1;
    }
    printf("model name %s\n", model);
    return VekK4ExitComm(1) == 0 ? 0 : 1;
}
