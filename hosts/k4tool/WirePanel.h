// The "Wire" panel: every line the library sends to the camera and every reply it
// receives, with its time, as the wire trace writes them (VEKK4_TRACE), and a field that
// sends one typed command line through the library's exchange.
//
// The feed: the library traces into the file that VEKK4_TRACE names when it opens its
// first port. Unless the user named one, k4tool names a file of its own before it
// creates the control (WireTraceFile::ForThisProcess): a regular file in a private
// directory, removed at exit. The panel reads what is appended to it (the library
// writes on this thread, during the exchanges), and empties its own file once read, so
// a long session costs no disk. The library keeps its eight exports; nothing is added.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <QFile>
#include <QStringList>
#include <QWidget>

#include "platform/automation/PromptService.h"

class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTemporaryDir;

namespace k4tool {

// Where the library's trace goes in this process.
class WireTraceFile {
public:
    // The user's VEKK4_TRACE, or a file of k4tool's own that VEKK4_TRACE then names.
    // Must run before the library opens a port. Null when neither can be had.
    static std::unique_ptr<WireTraceFile> ForThisProcess();
    ~WireTraceFile();
    WireTraceFile(const WireTraceFile&) = delete;
    WireTraceFile& operator=(const WireTraceFile&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    // k4tool's own file, which the panel may empty; not a file of the user's.
    bool isOwn() const noexcept { return static_cast<bool>(directory_); }

private:
    WireTraceFile(std::filesystem::path path, std::unique_ptr<QTemporaryDir> directory);

    std::filesystem::path path_;
    std::unique_ptr<QTemporaryDir> directory_;
};

class WirePanel final : public QWidget {
public:
    // `trace` (may be null: no feed) must outlive the panel; `port` gives the control's
    // COM port for a typed line; `prompts` asks for the file to save to.
    WirePanel(const WireTraceFile* trace, std::function<int()> port,
              automation::PromptService& prompts, QWidget* parent = nullptr);
    ~WirePanel() override;

    // Takes in what the trace gained since the last time.
    void ReadTrace();
    // Sends the typed line; its outcome goes under the field.
    void SendTypedLine();
    void Clear();
    // Writes the entries shown, then those a pause holds back, to `path`, one a line, by
    // the rules of every file of the system: whole or not at all, never into a FIFO or
    // device. Throws platform::FileError with the reason.
    void SaveTo(const std::filesystem::path& path) const;

    QStringList Entries() const;
    QString OutcomeText() const;
    QLineEdit& commandField() noexcept { return *command_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the trace when it is not open yet; false (and said so) when it cannot be.
    bool OpenTrace();
    void AddEntry(const QString& entry);
    // The Pause button holds the state.
    bool Paused() const;
    // A pause holds the new entries back; its end shows them.
    void FollowPause(bool paused);
    // The heading says whether the view is paused, and how many lines wait.
    void ShowHeldCount();
    void Save();

    const WireTraceFile* trace_;
    std::function<int()> port_;
    automation::PromptService& prompts_;
    QFile file_;
    QByteArray partial_;  // an entry not yet ended by its line feed
    QFileSystemWatcher* watcher_ = nullptr;
    QPlainTextEdit* view_;
    QLineEdit* command_;
    QLabel* outcome_;
    QLabel* heading_;
    QPushButton* pause_;
    bool started_ = false;  // shown once: watching the trace
    QStringList held_;      // entries that came while paused
};

}  // namespace k4tool
