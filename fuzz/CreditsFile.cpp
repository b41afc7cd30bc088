// Arbitrary bytes as the credits file, found through the file database as the program finds it: the credits
// page reads it into its list's rows when it is attached, then scrolls the list a few seconds of frames.
#include "ScratchIndexedFile.h"

#include "platform/sys/FileSystem.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIListbox.h"
#include "utils/DatabaseManager.h"
#include "utils/LogSink.h"
#include "vlclient/frontend/CreditsUI.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    // The credits file in a folder of its own, indexed by a new file database for each input.
    static ScratchIndexedFile folder(CreditsUI::kCreditsFile);
    folder.Write(data, size);
    auto* page = new UIPage;
    page->SetName("Credits");
    page->Attach(nullptr);
    page->SetSize({640, 480});
    auto* list = new UIListbox;
    list->SetName("List");
    list->SetSize({600, 400});
    list->SetDataSource(new UIDataSource);
    page->AddChild(list);
    {
        CreditsUI credits;
        credits.Attach(page);
        const UIDataSource* rows = list->GetDataSource();
        if (rows == nullptr || rows->GetChildCount() < CreditsUI::kLeadingRows)
            __builtin_trap(); // the leading rows come before any line of the file
        credits.OnShow(page);
        for (uint32_t ms = 0; ms <= 3000; ms += 100)
            credits.Update(ms);
        credits.Detach();
    }
    page->Detach(nullptr);
    SetLogSink(nullptr);
    return 0;
}
