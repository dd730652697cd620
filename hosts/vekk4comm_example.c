/* A small C program that uses VekK4Comm: it opens a port, queries every numeric
 * parameter, reads the camera's identity texts, sets two values and closes the port,
 * printing every exchange with its result code.
 *
 *   vekk4comm_example [port]      (default: COM1)
 */
#include <stdio.h>
#include <stdlib.h>

#include "VekK4Comm.h"

static int Report(const char* what, int result) {
    printf("%-28s -> %d\n", what, result);
    return result;
}

int main(int argc, char** argv) {
    const int port = argc > 1 ? atoi(argv[1]) : 1;
    char line[64];
    snprintf(line, sizeof line, "VekK4InitComm(COM%d)", port);
    if (Report(line, VekK4InitComm(port)) != 0) {
        fprintf(stderr, "no camera answers on COM%d\n", port);
        return 1;
    }

    for (int code = 0; code < VEKK4_CMD_COUNT; ++code) {
        if (!VekK4IsNumericQuery(code)) continue;
        int value = 0;
        const int result = VekK4GetCameraData(port, code, &value);
        snprintf(line, sizeof line, "%s? (code %d)", VekK4CommandMnemonic(code), code);
        if (Report(line, result) == 0)
            printf("%28s    %s=%d\n", "", VekK4CommandMnemonic(code), value);
    }

    char text[20];
    const struct {
        const char* name;
        int (*read)(int, char*);
    } texts[] = {{"camera ID", VekK4GetCameraID},
                 {"model name", VekK4GetModelName},
                 {"user ID", VekK4GetUserID}};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        if (Report(texts[i].name, texts[i].read(port, text)) == 0)
            printf("%28s    \"%s\"\n", "", text);
    }

    Report("SH=5 (shutter 1/500)", VekK4SendCameraData(port, VEKK4_CMD_SHUTTER_SPEED, 5));
    Report("SU=100 (black level)", VekK4SendCameraData(port, VEKK4_CMD_BLACK_LEVEL, 100));
    Report("UD=Demo camera", VekK4SetUserID(port, "Demo camera"));
    Report("VekK4ExitComm", VekK4ExitComm(port));
    return 0;
}
