#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/ConsolePrompts.h"
#include "platform/automation/ScriptedPrompts.h"

namespace automation {
namespace {

// The line break inside the text matters to the console tests, which expect it escaped so that a
// prompt stays on one line.
constexpr const char* kQuestion = "Use Camera found on COM3 ?\n(Select NO to continue the search.)";

TEST(ScriptedPromptsTest, RecordsPromptsInOrderAndAnswersFromTheQueue) {
    ScriptedPrompts prompts;
    prompts.QueueAnswer(Answer::kNo);
    prompts.QueueAnswer(Answer::kYes);
    EXPECT_EQ(prompts.AskYesNo(kQuestion, "XVekK4"), Answer::kNo);
    prompts.ShowMessage("No camera found", "XVekK4");
    EXPECT_EQ(prompts.AskYesNo(kQuestion, "XVekK4"), Answer::kYes);
    const std::vector<PromptRecord> expected = {
        {PromptKind::kQuestion, kQuestion, "XVekK4", Answer::kNo},
        {PromptKind::kMessage, "No camera found", "XVekK4", std::nullopt},
        {PromptKind::kQuestion, kQuestion, "XVekK4", Answer::kYes},
    };
    EXPECT_EQ(prompts.prompts(), expected);
    // Both queued answers were used up; a leftover would mean that the code asked fewer questions
    // than the test planned.
    EXPECT_EQ(prompts.unusedAnswers(), 0u);
}

TEST(ScriptedPromptsTest, QuestionWithoutScriptedAnswerFailsLoudly) {
    ScriptedPrompts prompts;
    EXPECT_THROW(prompts.AskYesNo(kQuestion, "XVekK4"), UnscriptedQuestion);
    // The question is recorded before the exception leaves, so a failing test can still show what
    // was asked; its answer stays empty.
    ASSERT_EQ(prompts.prompts().size(), 1u);
    EXPECT_FALSE(prompts.prompts()[0].answer);
}

TEST(ConsolePromptsTest, WritesOneLinePerPromptAndAnswersWithoutWaiting) {
    std::ostringstream out;
    ConsolePrompts prompts(out, Answer::kNo);
    prompts.ShowMessage("Camera not found.\n\nMake sure\tof \\ this", "XVekK4");
    EXPECT_EQ(prompts.AskYesNo(kQuestion, "XVekK4"), Answer::kNo);
    // Line feed and tab become `\n` and `\t`, and a backslash is doubled so that it cannot be
    // mistaken for an escape. Only the question ends in an arrow with its answer.
    EXPECT_EQ(out.str(),
              "message [XVekK4] Camera not found.\\n\\nMake sure\\tof \\\\ this\n"
              "question [XVekK4] Use Camera found on COM3 ?\\n(Select NO to continue the "
              "search.) -> No\n");
}

TEST(ConsolePromptsTest, ReportsEachPromptToTheCallback) {
    std::vector<PromptRecord> reported;
    ConsolePrompts prompts([&](const PromptRecord& prompt) { reported.push_back(prompt); },
                           Answer::kYes);
    EXPECT_EQ(prompts.AskYesNo(kQuestion, "XVekK4"), Answer::kYes);
    prompts.ShowMessage("\x07", "");
    const std::vector<PromptRecord> expected = {
        {PromptKind::kQuestion, kQuestion, "XVekK4", Answer::kYes},
        {PromptKind::kMessage, "\x07", "", std::nullopt},
    };
    EXPECT_EQ(reported, expected);
    // A control character without a short escape is written as two hex digits, here 7 as `\x07`;
    // an empty title keeps its brackets.
    EXPECT_EQ(FormatPrompt(reported[1]), "message [] \\x07");
}

TEST(ChooseFileNameTest, PathCancelOrTheErrorBoxOfAFailedDialog) {
    struct Case {
        FileDialogKind kind;
        FileDialogResult result;
        std::optional<std::string> chosen;
        std::vector<PromptRecord> messages;  // after the dialog
    };
    const Case kCases[] = {
        {FileDialogKind::kSave, FileDialogResult::Chosen("/tmp/a.cam"), "/tmp/a.cam", {}},
        {FileDialogKind::kOpen, FileDialogResult::Cancelled(), std::nullopt, {}},
        {FileDialogKind::kSave,
         FileDialogResult::Failed(),
         std::nullopt,
         {{PromptKind::kMessage, "Error in Save Dialog !", "Save Error", std::nullopt}}},
        {FileDialogKind::kOpen,
         FileDialogResult::Failed(),
         std::nullopt,
         {{PromptKind::kMessage, "Error in Load Dialog !", "Load Error", std::nullopt}}},
    };
    for (const Case& c : kCases) {
        ScriptedPrompts prompts;
        prompts.QueueFileName(c.result);
        const FileDialogRequest request{c.kind, "cam", "Camera setup (*.cam)|*.cam||"};
        EXPECT_EQ(ChooseFileName(prompts, request), c.chosen);
        // The dialog leaves a record of its own before any error box: the filter takes the place
        // of the text, the default extension that of the title, and the answer stays empty even
        // when a file was chosen.
        std::vector<PromptRecord> expected = {
            {c.kind == FileDialogKind::kSave ? PromptKind::kSaveFile : PromptKind::kOpenFile,
             "Camera setup (*.cam)|*.cam||", "cam", std::nullopt}};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        EXPECT_EQ(prompts.prompts(), expected);
    }
}

TEST(ScriptedPromptsTest, UnscriptedFileDialogAndNestedWaitCursor) {
    ScriptedPrompts prompts;
    EXPECT_THROW(prompts.AskFileName({FileDialogKind::kOpen, "txt", "Camera Data (*.txt)|*.txt||"}),
                 UnscriptedQuestion);
    {
        WaitCursor outer(prompts);
        WaitCursor inner(prompts);
        EXPECT_EQ(prompts.waitCursorDepth(), 2);
    }
    // Leaving the block ends both cursors, so the depth goes from 2 to 0, while the number shown
    // is a running total and stays 2.
    EXPECT_EQ(prompts.waitCursorDepth(), 0);
    EXPECT_EQ(prompts.waitCursorsShown(), 2);
    // An end without a matching begin is a programming error and must not take the depth below 0.
    EXPECT_THROW(prompts.EndWaitCursor(), std::logic_error);
}

TEST(ConsolePromptsTest, CancelsEveryFileDialogAndSaysSo) {
    std::ostringstream out;
    ConsolePrompts prompts(out, Answer::kYes);
    EXPECT_EQ(prompts.AskFileName({FileDialogKind::kSave, "txt", "Camera Data (*.txt)|*.txt||"}),
              FileDialogResult::Cancelled());
    EXPECT_EQ(out.str(), "save-file [txt] Camera Data (*.txt)|*.txt||\n");
}

}  // namespace
}  // namespace automation
