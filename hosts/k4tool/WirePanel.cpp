#include "hosts/k4tool/WirePanel.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "hosts/k4tool/Latin1Text.h"
#include "hosts/k4tool/WireCommand.h"
#include "hosts/k4tool/WrappingLabel.h"
#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "ui/dialog/TabChain.h"

namespace k4tool {
namespace {

constexpr int kMaxEntries = 5000;  // the oldest go, as in the event list
constexpr const char* kHeading = "Lines on the wire";

// The private directory of k4tool's own trace: the user's runtime directory where
// there is one (memory, removed at logout), else the temporary directory.
QString TraceDirectoryTemplate() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty()) base = QDir::tempPath();
    return base + "/k4tool-wire-XXXXXX";
}

}  // namespace

WireTraceFile::WireTraceFile(std::filesystem::path path, std::unique_ptr<QTemporaryDir> directory)
    : path_(std::move(path)), directory_(std::move(directory)) {}

WireTraceFile::~WireTraceFile() = default;

std::unique_ptr<WireTraceFile> WireTraceFile::ForThisProcess() {
    const char* named = std::getenv("VEKK4_TRACE");
    if (named != nullptr && *named != '\0')
        return std::unique_ptr<WireTraceFile>(new WireTraceFile(named, nullptr));
    auto directory = std::make_unique<QTemporaryDir>(TraceDirectoryTemplate());
    if (!directory->isValid()) return nullptr;  // QTemporaryDir makes it 0700
    const QString path = directory->filePath("wire.trace");
    // Created now, so that the library appends to a file that is already ours.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return nullptr;
    file.close();
    qputenv("VEKK4_TRACE", QFile::encodeName(path));
    return std::unique_ptr<WireTraceFile>(
        new WireTraceFile(QFile::encodeName(path).toStdString(), std::move(directory)));
}

WirePanel::WirePanel(const WireTraceFile* trace, std::function<int()> port,
                     automation::PromptService& prompts, QWidget* parent)
    : QWidget(parent),
      trace_(trace),
      port_(std::move(port)),
      prompts_(prompts),
      view_(new QPlainTextEdit(this)),
      command_(new QLineEdit(this)),
      outcome_(new WrappingLabel(this)),
      heading_(new WrappingLabel(this)),
      pause_(new QPushButton("Pa&use", this)) {
    view_->setObjectName("wire");
    view_->setAccessibleName("Wire");
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setMaximumBlockCount(kMaxEntries);
    command_->setObjectName("wireCommand");
    command_->setAccessibleName("Command line");
    command_->setPlaceholderText("SH?  or  SU=100");
    outcome_->setObjectName("wireOutcome");
    heading_->setObjectName("wireHeading");
    heading_->setText(kHeading);
    // As wide as its plain text at least (with a space's room: the text layout rounds its
    // advances up), which a pause's text then wraps under.
    heading_->setMinimumWidth(heading_->fontMetrics().horizontalAdvance(kHeading + QString(' ')));
    pause_->setObjectName("wirePause");
    pause_->setCheckable(true);

    auto* clear = new QPushButton("C&lear", this);
    clear->setObjectName("wireClear");
    auto* save = new QPushButton("&Save...", this);
    save->setObjectName("wireSave");
    auto* send = new QPushButton("Se&nd", this);
    send->setObjectName("wireSend");
    auto* header = new QHBoxLayout;
    // The heading takes the room beside the buttons; a pause's longer text wraps there.
    header->addWidget(heading_, 1);
    header->addWidget(pause_);
    header->addWidget(clear);
    header->addWidget(save);
    auto* commandLabel = new QLabel("Comman&d", this);
    commandLabel->setBuddy(command_);
    auto* typed = new QHBoxLayout;
    typed->addWidget(commandLabel);
    typed->addWidget(command_, 1);
    typed->addWidget(send);
    auto* note = new WrappingLabel(this);
    note->setObjectName("wireNote");
    note->setText(
        "A typed set changes the camera as any set does; the control learns of it only "
        "at its next read of that setting.");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(view_, 1);
    layout->addLayout(typed);
    layout->addWidget(outcome_);
    layout->addWidget(note);

    // Tab goes as the panel reads: the buttons above the lines, the lines, the command.
    ui::SetTabChain(std::array<QWidget*, 6>{pause_, clear, save, view_, command_, send});

    connect(pause_, &QPushButton::toggled, this, [this](bool paused) { FollowPause(paused); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(send, &QPushButton::clicked, this, [this] { SendTypedLine(); });
    connect(command_, &QLineEdit::returnPressed, this, [this] { SendTypedLine(); });

    if (!trace_) {
        outcome_->setText("No wire trace in this run.");
        return;
    }
    file_.setFileName(QString::fromStdString(trace_->path().string()));
    // A file of the user's is read from its end as it stands now: the earlier entries
    // are other runs'.
    if (OpenTrace() && !trace_->isOwn()) file_.seek(file_.size());
}

bool WirePanel::OpenTrace() {
    if (file_.isOpen()) return true;
    if (!trace_) return false;
    // Only a regular file: a FIFO's open would wait for a writer, and the library writes
    // its trace into nothing else.
    if (const QFileInfo info(file_.fileName()); info.exists() && !info.isFile()) {
        outcome_->setText("The wire trace " + file_.fileName() + " is not a regular file.");
        return false;
    }
    // k4tool's own file is emptied once read; a file of the user's is only read. The
    // library creates the user's file when it opens its first port, which may be later.
    if (file_.open(trace_->isOwn() ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        outcome_->clear();
        return true;
    }
    outcome_->setText("The wire trace " + file_.fileName() + " cannot be read (yet).");
    return false;
}

WirePanel::~WirePanel() = default;

void WirePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // Not at start-up, where the panel sits hidden behind the events: the fixed font's
    // lookup and the file's watch wait for its first showing, which reads all that the
    // trace gathered meanwhile.
    QFont fixed = view_->font();
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily("monospace");
    view_->setFont(fixed);
    ReadTrace();
}

void WirePanel::ReadTrace() {
    if (!OpenTrace()) return;
    if (!watcher_ && started_) {
        watcher_ = new QFileSystemWatcher({file_.fileName()}, this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { ReadTrace(); });
    }
    if (file_.size() < file_.pos()) file_.seek(0);  // emptied by someone else
    partial_ += file_.readAll();
    qsizetype start = 0;
    for (qsizetype end; (end = partial_.indexOf('\n', start)) >= 0; start = end + 1)
        AddEntry(QString::fromLatin1(partial_.mid(start, end - start)));
    partial_.remove(0, start);
    // The library appends (O_APPEND) on this very thread, only during an exchange, so
    // nothing can come between reading to the end and emptying. An empty file stays as
    // it is: every truncation is a change that the watch reports, and truncating what
    // holds nothing would answer each report with the next one, for ever.
    if (trace_->isOwn() && partial_.isEmpty() && file_.pos() > 0 && file_.resize(0)) file_.seek(0);
}

void WirePanel::AddEntry(const QString& entry) {
    if (Paused()) {
        held_.append(entry);
        if (held_.size() > kMaxEntries) held_.removeFirst();
        ShowHeldCount();
        return;
    }
    view_->appendPlainText(entry);
}

void WirePanel::SendTypedLine() {
    const std::optional<std::string> line = ToLatin1(command_->text());
    if (!line) {
        outcome_->setText("Not sent: " + QString::fromStdString(NotLatin1Reason(command_->text())));
        return;
    }
    const auto parsed = ParseWireCommand(*line);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
        outcome_->setText("Not sent: " + QString::fromStdString(*reason));
        return;
    }
    const std::string answer = SendWireCommand(std::get<WireCommand>(parsed), port_());
    ReadTrace();  // the exchange's lines before its outcome
    outcome_->setText(command_->text().trimmed() + "  \u2192  " + QString::fromLatin1(answer));
}

bool WirePanel::Paused() const {
    return pause_->isChecked();
}

void WirePanel::FollowPause(bool paused) {
    if (!paused) {
        const QStringList held = std::exchange(held_, {});
        for (const QString& entry : held)
            view_->appendPlainText(entry);
    }
    ShowHeldCount();
}

void WirePanel::ShowHeldCount() {
    // A pressed button alone is easily missed: a quiet wire and a paused view look alike.
    if (!Paused()) {
        heading_->setText(kHeading);
        return;
    }
    const qsizetype held = held_.size();
    heading_->setText(QString("%1: paused, %2 new line%3 held")
                          .arg(kHeading)
                          .arg(held)
                          .arg(held == 1 ? "" : "s"));
}

void WirePanel::Clear() {
    view_->clear();
    held_.clear();
    ShowHeldCount();
}

void WirePanel::SaveTo(const std::filesystem::path& path) const {
    std::string content;
    // The lines a pause holds back belong to the record as much as those shown.
    for (const QString& entry : Entries() + held_) {
        content += entry.toLatin1().toStdString();  // as the trace has them
        content += '\n';
    }
    platform::ReplaceFileContent(path, content);
}

void WirePanel::Save() {
    const automation::FileDialogResult chosen =
        prompts_.AskFileName({automation::FileDialogKind::kSave, "txt",
                              "Wire trace (*.txt)|*.txt|All files (*.*)|*.*||"});
    if (chosen.outcome != automation::FileDialogResult::Outcome::kChosen) return;
    try {
        SaveTo(chosen.path);
    } catch (const platform::FileError& error) {
        prompts_.ShowMessage(std::string("The wire trace is not saved: ") + error.what(), "k4tool");
    }
}

QStringList WirePanel::Entries() const {
    const QString text = view_->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

QString WirePanel::OutcomeText() const {
    return outcome_->text();
}

}  // namespace k4tool
