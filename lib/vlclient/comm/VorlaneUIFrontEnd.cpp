// The network clients' front end over the UI controller.
#include "vlclient/comm/VorlaneUIFrontEnd.h"

#include "utils/TextConversion.h"
#include "utils/UIString.h"
#include "vlclient/shell/VorlaneUI.h"

#include <string>

// Passes login, server choice and world connection events from the network clients on to the
// VorlaneUI object. Each forwarder fetches that object anew and does nothing when there is none,
// so callers need no check of their own, but an event that comes without a UI is lost and not
// queued. Instance builds the one front end on its first call.
VorlaneUIFrontEnd& VorlaneUIFrontEnd::Instance()
{
    static VorlaneUIFrontEnd instance;
    return instance;
}

void VorlaneUIFrontEnd::OnLoginConnected()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnLoginConnected();
}

void VorlaneUIFrontEnd::ShowSelectServer()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowSelectServer();
}

void VorlaneUIFrontEnd::OnLoginConnectFailed()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnLoginConnectFailed();
}

void VorlaneUIFrontEnd::ShowConnectProgress(int32_t attempts)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowConnectProgress(attempts);
}

void VorlaneUIFrontEnd::ShowLoginError(std::string_view key)
{
    // The key is handed on unchanged; unlike in ShowDialog, no conversion takes place here.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowLoginError(key);
}

void VorlaneUIFrontEnd::OnLoginDisconnected(bool quitting)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnLoginDisconnected(quitting);
}

void VorlaneUIFrontEnd::ShowSelectServerError(std::string_view key)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowSelectServerError(key);
}

void VorlaneUIFrontEnd::OnWorldConnecting()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnWorldConnecting();
}

void VorlaneUIFrontEnd::OnWorldDisconnected(bool expected)
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->OnWorldDisconnected(expected);
}

void VorlaneUIFrontEnd::ShowDialog(std::string_view key, const char* okScript)
{
    VorlaneUI* ui = VorlaneUI::Get();
    // Leaves before the text is converted, as nothing could show it.
    if (!ui)
        return;
    UIString text;
    // The view is copied into a std::string for the conversion, which fills text; the dialog must
    // therefore be opened after it.
    NarrowToWide(std::string(key), text);
    // The front end's one-button dialog.
    ui->ShowDialog(0x1, text, okScript, nullptr);
}

void VorlaneUIFrontEnd::ShowSelectEmpire()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowSelectEmpire();
}

void VorlaneUIFrontEnd::ShowCharacterManagement(int32_t characterId, int32_t guid, int32_t zoneId)
{
    // The three ids are all int32_t and keep their order, so a swapped pair in a call would
    // compile.
    if (VorlaneUI* ui = VorlaneUI::Get())
        ui->ShowCharacterManagement(characterId, guid, zoneId);
}
