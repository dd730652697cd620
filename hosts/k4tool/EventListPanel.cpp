/*
 * Keeps a log of calls and events in a list widget, capped in length and scrolled to its newest
 * line. BeginCall adds a bold line and remembers it in runningCall_; EndCall formats the outcome
 * and passes it to EndStep, which replaces that line's text in place. Events that arrive in
 * between are indented beneath it. The list owns the items, so runningCall_ must be reset wherever
 * its item may be deleted.
 */
#include "hosts/k4tool/EventListPanel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "hosts/k4ctl/PlainReport.h"
#include "hosts/k4tool/Latin1Text.h"

namespace k4tool {
namespace {

constexpr int kMaxLines = 5000;  // the oldest go, so a long session stays light

}  // namespace

EventListPanel::EventListPanel(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
    list_->setObjectName("events");
    list_->setAccessibleName("Events");
    list_->setUniformItemSizes(true);
    // Lines go into reports and questions: Ctrl+C (or the list's menu) copies the chosen
    // ones, Ctrl+A chooses all.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction("&Copy", list_);
    copy->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to when the list itself has the focus, so Ctrl+C in another widget of
    // the window is left to that widget.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopySelectedLines(); });
    list_->addAction(copy);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* title = new QLabel("&Events", this);
    title->setBuddy(list_);
    auto* clear = new QPushButton("C&lear", this);
    clear->setObjectName("clearEvents");
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clearing deletes the items, so a kept runningCall_ would dangle. A call still running
        // then finishes without a line, and its later events are not indented.
        list_->clear();
        runningCall_ = nullptr;
    });

    auto* header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(list_);
}

void EventListPanel::BeginCall(const QString& callText) {
    runningCall_ = Append(callText + QStringLiteral("  ..."));
    QFont bold = runningCall_->font();
    bold.setBold(true);
    runningCall_->setFont(bold);
}

void EventListPanel::EndCall(const k4ctl::CallOutcome& outcome) {
    EndStep(FromLatin1(k4ctl::FormatCallLine(outcome)));
}

// Does nothing when the line has gone, by clearing or by trimming, before the call ended.
void EventListPanel::EndStep(const QString& text) {
    if (!runningCall_) return;
    runningCall_->setText(text);
    runningCall_ = nullptr;
}

void EventListPanel::AddEvent(const k4ctl::EventRecord& event) {
    const QString line = FromLatin1(k4ctl::FormatEventLine(event));
    Append(runningCall_ ? QStringLiteral("    ") + line : line);
}

QStringList EventListPanel::Lines() const {
    QStringList lines;
    for (int row = 0; row < list_->count(); ++row)
        lines.append(list_->item(row)->text());
    return lines;
}

// Walks the rows so that the lines are copied in list order, whatever order they were selected in.
// With nothing selected the clipboard keeps its content.
void EventListPanel::CopySelectedLines() const {
    QStringList lines;
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->isSelected()) lines.append(item->text());
    }
    if (!lines.isEmpty()) QGuiApplication::clipboard()->setText(lines.join('\n') + '\n');
}

// Several lines added before the event loop runs again share one scroll: followPending_ holds back
// further timers until the first has fired.
void EventListPanel::FollowNewestLine() {
    if (followPending_) return;
    followPending_ = true;
    // Once the list has laid its lines out: a line wider than the view brings the
    // horizontal scroll bar only then, and the bar would cover a line scrolled to before.
    QTimer::singleShot(0, list_, [this] {
        followPending_ = false;
        list_->scrollToBottom();
    });
}

QListWidgetItem* EventListPanel::Append(const QString& text) {
    // Trims before adding: at 5000 lines one goes, and the new one makes 5000 again. takeItem
    // hands over ownership, hence the delete.
    while (list_->count() >= kMaxLines) {
        QListWidgetItem* oldest = list_->takeItem(0);
        if (oldest == runningCall_) runningCall_ = nullptr;
        delete oldest;
    }
    auto* item = new QListWidgetItem(text, list_);
    FollowNewestLine();
    return item;
}

}  // namespace k4tool
