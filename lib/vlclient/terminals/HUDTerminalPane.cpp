// The base of the list terminals' panes.
#include "vlclient/terminals/HUDTerminalPane.h"

#include "messages/TerminalMessages.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/terminals/TerminalErrorTexts.h"

void HUDTerminalPane::OnTransactionResponse(const ItemTransactionResponseMessage& response)
{
    if (response.GetSuccess())
        return;
    // Every terminal shares the one table, made when the first error is shown.
    static const TerminalErrorTexts texts;
    UIString text;
    if (!texts.Lookup(response.GetErrorCode(), text))
        return;
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowOKDialog(text);
}
