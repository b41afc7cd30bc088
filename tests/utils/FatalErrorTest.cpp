// Fatal errors: the exact text, its bound, the replaceable handler and the default exit.
#include "utils/FatalError.h"
#include "platform/sys/SdlMessageBox.h"
#include "testkit/FatalErrorRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(FatalError, FormatsTheTextForTheHandler)
{
    testkit::FatalErrorRecorder recorder;
    FatalError("Pack file damaged", "lib/utils/PackFile.cpp", 120);
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(recorder.Texts()[0],
              "FATAL ERROR: Pack file damaged\r\nFILE: lib/utils/PackFile.cpp Line 120\r\n");
    // The compiler's path is cut to the source tree's.
    for (const char* path : {"/home/dev/lib/vorlane/lib/utils/PackFile.cpp", "../../lib/utils/PackFile.cpp"})
        FatalError("x", path, 7);
    // This file lies under tests, not lib, so the cut has to recognise that directory as well.
    FatalError("x", __FILE__, 8);
    ASSERT_EQ(recorder.Texts().size(), 4u);
    // The first path contains lib twice, and the cut is made at the later one; cutting at the
    // first would leave lib/vorlane in the text.
    EXPECT_EQ(recorder.Texts()[1], "FATAL ERROR: x\r\nFILE: lib/utils/PackFile.cpp Line 7\r\n");
    EXPECT_EQ(recorder.Texts()[2], recorder.Texts()[1]);
    EXPECT_NE(recorder.Texts()[3].find("FILE: tests/utils/FatalErrorTest.cpp Line 8"), std::string::npos)
        << recorder.Texts()[3];
}

TEST(FatalError, ALongMessageIsCutToTheBuffer)
{
    testkit::FatalErrorRecorder recorder;
    const std::string message(10000, 'm');
    FatalError(message.c_str(), "f.cpp", 1);
    ASSERT_EQ(recorder.Texts().size(), 1u);
    // The prefix and 10000 characters come out as 4095 in all. The start is what survives, as the
    // next check shows.
    EXPECT_EQ(recorder.Texts()[0].size(), 4095u);
    EXPECT_EQ(recorder.Texts()[0].rfind("FATAL ERROR: mmm", 0), 0u);
}

TEST(FatalErrorDeathTest, TheDefaultHandlerShowsTheMessageAndExitsWithCodeOne)
{
    // The statement runs in a child process, so the exit doesn't end the test program; the pattern
    // is matched against what the child wrote to stderr.
    EXPECT_EXIT(FatalError("out of pool", "Pool.cpp", 42), ::testing::ExitedWithCode(1),
                "Fatal Application Error.*FATAL ERROR: out of pool");
}

namespace {

// Stands in for SDL's dialog on a display: says what it would show, and is acknowledged at once.
int PrintDialog(const SDL_MessageBoxData* data, int* buttonId)
{
    // Written to stderr because that is the stream a death test matches its pattern against.
    std::fprintf(stderr, "dialog <%s> <%s>\n", data->title, data->message);
    *buttonId = data->buttons[0].buttonid;
    return 0;
}

} // namespace

TEST(FatalErrorDeathTest, OnADisplayTheTextAlsoShowsInADialogBeforeTheExit)
{
    // The hooks are set inside the statement, so they exist only in the child process and other
    // tests keep theirs. The second hook returns true to report a display, and the pattern
    // requires the plain text before the dialog.
    EXPECT_EXIT(
        {
            platform::SetSdlMessageBoxHooks({PrintDialog, [] { return true; }});
            FatalError("out of pool", "Pool.cpp", 42);
        },
        ::testing::ExitedWithCode(1),
        "\\[Fatal Application Error\\] FATAL ERROR: out of pool.*"
        "dialog <Fatal Application Error> <FATAL ERROR: out of pool\r\nFILE: Pool.cpp Line 42\r\n>");
}
