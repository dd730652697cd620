/*
 * VekK4Comm: serial link to RM-K4 series cameras.
 *
 * The library owns the serial ports COM1..COM255 of the process and speaks the
 * camera's ASCII command protocol: a query line "SH?\r\n" is answered "SH=5\r\n",
 * a set line "SH=5\r\n" is acknowledged "COMPLETE\r\n". Line settings are 9600
 * baud, 8 data bits, no parity, one stop bit. The header is C99 (or C++) and
 * later: the command table comes with inline helper functions.
 *
 * Every function returns 0 (VEKK4_OK) on success or a negative result code of
 * VekK4Result below. Outputs are written only on success; after a failure they are
 * left untouched.
 * Every exchange drains pending input first (about 101 ms) and holds the port's
 * lock from the drain to its last reply line, so calls on one port from several
 * threads run one after another. Opening and closing take no lock: the caller
 * must not overlap them with exchanges on the same port.
 *
 * On Linux, COMn is the entry "COMn" of the port directory ($VEKK4_PORTS, else
 * ${XDG_CONFIG_HOME:-$HOME/.config}/VekK4/ports), usually a symbolic link to a
 * device; without such an entry it is /dev/ttyS<n-1>, unless VEKK4_PORTS is set.
 * On Windows, COMn is the device \\.\COMn. The functions use the C calling
 * convention (__cdecl) on both.
 */
#ifndef VEKK4COMM_H
#define VEKK4COMM_H

#include <stddef.h>

/* VekK4Comm.dll exports its functions by name through its module definition file. */
#if defined(VEKK4COMM_BUILDING) && !defined(_WIN32)
#define VEKK4COMM_API __attribute__((visibility("default")))
#else
#define VEKK4COMM_API
#endif

/* The result codes of every function; the functions return them as int. */
typedef enum VekK4Result {
    VEKK4_OK = 0,
    /* invalid argument (port number, command code, value, text or null pointer) */
    VEKK4_INVALID_ARGUMENT = -1,
    /* the port cannot be opened, or its line settings cannot be applied */
    VEKK4_CANNOT_OPEN = -2,
    /* the command line could not be written, or a set was not answered "COMPLETE" */
    VEKK4_NOT_ACKNOWLEDGED = -4,
    /* a query reply had no "=", no CR after it, or a value text too long for its buffer */
    VEKK4_MALFORMED_REPLY = -5,
    /* the port is not open (on open: it is already claimed or open) */
    VEKK4_NOT_CONNECTED = -6,
    /* no complete reply line arrived within 1000 ms */
    VEKK4_NO_REPLY = -7
} VekK4Result;

/* Buffer sizes of the text reads, terminator included. */
#define VEKK4_IDENTITY_TEXT_SIZE 12 /* camera ID, model name */
#define VEKK4_USER_ID_TEXT_SIZE 20
/* The longest user ID that VekK4SetUserID sends. */
#define VEKK4_USER_ID_MAX_LENGTH 18

#ifdef __cplusplus
#define VEKK4COMM_NOEXCEPT noexcept
extern "C" {
#else
#define VEKK4COMM_NOEXCEPT
#endif

/* Opens COM<port> (1..255), applies the line settings and probes the camera with
 * a partial-scan query. VEKK4_INVALID_ARGUMENT port out of range,
 * VEKK4_NOT_CONNECTED already claimed or open, VEKK4_CANNOT_OPEN the device cannot
 * be opened (also: another process holds it) or configured; when the probe fails
 * the port is closed again and the probe's code returned. */
VEKK4COMM_API int VekK4InitComm(int port) VEKK4COMM_NOEXCEPT;

/* Closes COM<port>. VEKK4_NOT_CONNECTED when it is not open. */
VEKK4COMM_API int VekK4ExitComm(int port) VEKK4COMM_NOEXCEPT;

/* Queries a numeric parameter (codes 0..22, 26, 27) into *value.
 * VEKK4_INVALID_ARGUMENT for codes 23..25 or outside 0..27 (nothing is sent), or a
 * null value. */
VEKK4COMM_API int VekK4GetCameraData(int port, int code, int* value) VEKK4COMM_NOEXCEPT;

/* Sets a parameter (codes 0..22) to value (-999999999..2147483647), spacing sets on
 * one port at least 100 ms after the previous "COMPLETE". VEKK4_INVALID_ARGUMENT for
 * another code or value (nothing is sent). */
VEKK4COMM_API int VekK4SendCameraData(int port, int code, int value) VEKK4COMM_NOEXCEPT;

/* Reads the camera ID / model name into text (at least VEKK4_IDENTITY_TEXT_SIZE
 * bytes), terminated. VEKK4_MALFORMED_REPLY when the camera's text does not fit. */
VEKK4COMM_API int VekK4GetCameraID(int port, char* text) VEKK4COMM_NOEXCEPT;
VEKK4COMM_API int VekK4GetModelName(int port, char* text) VEKK4COMM_NOEXCEPT;

/* Reads the user ID into text (at least VEKK4_USER_ID_TEXT_SIZE bytes), terminated.
 * VEKK4_MALFORMED_REPLY when the camera's text does not fit. */
VEKK4COMM_API int VekK4GetUserID(int port, char* text) VEKK4COMM_NOEXCEPT;

/* Stores the user ID, which VekK4IsSendableUserId must accept; the empty text is sent
 * as "UD=\r\n". VEKK4_INVALID_ARGUMENT for another text (nothing is sent). */
VEKK4COMM_API int VekK4SetUserID(int port, const char* text) VEKK4COMM_NOEXCEPT;

#ifdef __cplusplus
} /* extern "C" */
#endif

/*
 * CameraCommand: the parameter codes 0..27 with their two-letter mnemonics.
 * X(name, code, mnemonic, numeric query, numeric set) is the one definition of the
 * table; the enumeration and the lookups below are generated from it, so the
 * library and its callers share it without exporting anything.
 */
#define VEKK4_CAMERA_COMMANDS(X)                       \
    X(VEKK4_CMD_EB, 0, "EB", 1, 1)                     \
    X(VEKK4_CMD_PARTIAL_SCAN, 1, "SC", 1, 1)           \
    X(VEKK4_CMD_TRIGGER_TYPE, 2, "TR", 1, 1)           \
    X(VEKK4_CMD_SHUTTER_SPEED, 3, "SH", 1, 1)          \
    X(VEKK4_CMD_TRIGGER_POLARITY, 4, "TP", 1, 1)       \
    X(VEKK4_CMD_WEN_POLARITY, 5, "WP", 1, 1)           \
    X(VEKK4_CMD_EEN_WEN, 6, "EW", 1, 1)                \
    X(VEKK4_CMD_REAR_POT_SELECT, 7, "RP", 1, 1)        \
    X(VEKK4_CMD_GAMMA, 8, "GS", 1, 1)                  \
    X(VEKK4_CMD_AGC_LEVEL, 9, "AG", 1, 1)              \
    X(VEKK4_CMD_WHITE_CLIP, 10, "WC", 1, 1)            \
    X(VEKK4_CMD_BLACK_LEVEL, 11, "SU", 1, 1)           \
    X(VEKK4_CMD_MANUAL_GAIN_LEVEL, 12, "GA", 1, 1)     \
    X(VEKK4_CMD_STORE_SETTINGS, 13, "SA", 1, 1)        \
    X(VEKK4_CMD_LOAD_SETTINGS, 14, "LD", 1, 1)         \
    X(VEKK4_CMD_SHUTTER_MODE, 15, "SM", 1, 1)          \
    X(VEKK4_CMD_PROGRAMMABLE_EXPOSURE, 16, "PE", 1, 1) \
    X(VEKK4_CMD_GAIN_CONTROL, 17, "AS", 1, 1)          \
    X(VEKK4_CMD_EEPROM_AREA, 18, "EA", 1, 1)           \
    X(VEKK4_CMD_HD_SYNCHRONOUS, 19, "HC", 1, 1)        \
    X(VEKK4_CMD_SYNC_SIGNAL_OUTPUT, 20, "SO", 1, 1)    \
    X(VEKK4_CMD_PIXEL_CLOCK_OUT, 21, "PC", 1, 1)       \
    X(VEKK4_CMD_BINNING, 22, "BI", 1, 1)               \
    X(VEKK4_CMD_CAMERA_ID, 23, "ID", 0, 0)             \
    X(VEKK4_CMD_MODEL_NAME, 24, "MD", 0, 0)            \
    X(VEKK4_CMD_USER_ID, 25, "UD", 0, 0)               \
    X(VEKK4_CMD_FIRMWARE_VERSION, 26, "VN", 1, 0)      \
    X(VEKK4_CMD_EEPROM_CURRENT_AREA, 27, "EA", 1, 0)

#define VEKK4_ENUMERATOR_(name, code, mnemonic, query, set) name = code,
typedef enum CameraCommand {
    VEKK4_CAMERA_COMMANDS(VEKK4_ENUMERATOR_) VEKK4_CMD_COUNT
} CameraCommand;
#undef VEKK4_ENUMERATOR_

/* The two-letter mnemonic of a code, or a null pointer outside 0..27. */
static inline const char* VekK4CommandMnemonic(int code) {
#define VEKK4_MNEMONIC_(name, code, mnemonic, query, set) mnemonic,
    static const char* const mnemonics[] = {VEKK4_CAMERA_COMMANDS(VEKK4_MNEMONIC_)};
#undef VEKK4_MNEMONIC_
    return (code >= 0 && code < (int)VEKK4_CMD_COUNT) ? mnemonics[code] : 0;
}

/* Whether VekK4GetCameraData accepts the code. */
static inline int VekK4IsNumericQuery(int code) {
#define VEKK4_QUERY_(name, code, mnemonic, query, set) query,
    static const unsigned char flags[] = {VEKK4_CAMERA_COMMANDS(VEKK4_QUERY_)};
#undef VEKK4_QUERY_
    return code >= 0 && code < (int)VEKK4_CMD_COUNT && flags[code];
}

/* Whether VekK4SendCameraData accepts the code. */
static inline int VekK4IsNumericSet(int code) {
#define VEKK4_SET_(name, code, mnemonic, query, set) set,
    static const unsigned char flags[] = {VEKK4_CAMERA_COMMANDS(VEKK4_SET_)};
#undef VEKK4_SET_
    return code >= 0 && code < (int)VEKK4_CMD_COUNT && flags[code];
}

/* Whether VekK4SetUserID sends the `length` bytes at text: at most
 * VEKK4_USER_ID_MAX_LENGTH, none of them a control character (below 0x20, or DEL),
 * which would let the text carry a second command line. */
static inline int VekK4IsSendableUserId(const char* text, size_t length) {
    size_t i;
    if (length > VEKK4_USER_ID_MAX_LENGTH) return 0;
    for (i = 0; i < length; ++i) {
        /* Not named "byte": <windows.h> declares a type of that name. */
        const unsigned char character = (unsigned char)text[i];
        if (character < 0x20 || character == 0x7F) return 0;
    }
    return 1;
}

#endif /* VEKK4COMM_H */
