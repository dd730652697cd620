// Documents and web addresses that the control's windows open (help, the maker's
// address) go through a desktop service, so that tests and headless hosts never start
// a viewer or a browser. The Qt implementation hands them to the desktop, never to a
// shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace automation {

class DesktopService {
public:
    virtual ~DesktopService() = default;

    // Opens a local document (a path) with the desktop's viewer for its type.
    // False when there is none or the file does not exist.
    virtual bool OpenDocument(std::string_view path) = 0;
    // Opens a web address or a file URL (with a fragment, for a section of a
    // document) in the desktop's browser.
    virtual bool OpenAddress(std::string_view url) = 0;
};

// A desktop service for tests: records what it was asked to open, in order, and
// reports success.
class RecordingDesktop final : public DesktopService {
public:
    bool OpenDocument(std::string_view path) override {
        opened.push_back("document " + std::string(path));
        return true;
    }
    bool OpenAddress(std::string_view url) override {
        opened.push_back("address " + std::string(url));
        return true;
    }

    std::vector<std::string> opened;
};

}  // namespace automation
