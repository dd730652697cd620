// A second (and third) process for the file layer's tests under wine:
//   file_layer_worker update FILE COUNT   COUNT locked increments of the counter in FILE
//   file_layer_worker read FILE COUNT     COUNT whole reads, each of which must be one
//                                         complete version of FILE
// Exit status 0 when every step went as it should, 1 otherwise (with the reason on
// standard error).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file/FileContent.h"
#include "tests/windows/CounterFile.h"

namespace {

int Update(const char* file, int count) {
    for (int i = 0; i < count; ++i) {
        platform::UpdateFileContent(file, [](const std::optional<std::string>& current) {
            const std::optional<int> value = current ? k4wine::ParseCounter(*current) : 0;
            if (!value) throw std::runtime_error("a torn counter file: " + current->substr(0, 40));
            return k4wine::CounterContent(*value + 1);
        });
    }
    return 0;
}

int Read(const char* file, int count) {
    for (int i = 0; i < count; ++i) {
        const std::optional<std::string> content = platform::ReadFileContent(file);
        if (content && !k4wine::ParseCounter(*content)) {
            std::fprintf(stderr, "read %d: not one whole version of the file\n", i);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: file_layer_worker update|read FILE COUNT\n");
        return 2;
    }
    const std::string_view mode = argv[1];
    const int count = std::atoi(argv[3]);
    try {
        if (mode == "update") return Update(argv[2], count);
        if (mode == "read") return Read(argv[2], count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "file_layer_worker: %s\n", error.what());
        return 1;
    }
    return 2;
}
