// The game controller's connection events as the front end shows them.
#include "vlclient/game/VorlaneGame.h"

#include "vlclient/comm/CommFrontEnd.h"
#include "vlclient/comm/VorlaneUIFrontEnd.h"

CommFrontEnd* VorlaneGame::DefaultFrontEnd()
{
    return &VorlaneUIFrontEnd::Instance();
}

void VorlaneGame::SetFrontEnd(CommFrontEnd* frontEnd)
{
    m_frontEnd = frontEnd ? frontEnd : DefaultFrontEnd();
}

void VorlaneGame::OnLoginConnectionOpened()
{
    m_frontEnd->OnLoginConnected();
}

void VorlaneGame::ShowServerSelection()
{
    m_frontEnd->ShowSelectServer();
}

void VorlaneGame::OnLoginConnectFailed()
{
    m_frontEnd->OnLoginConnectFailed();
}

void VorlaneGame::OnLoginConnecting(int32_t attempt)
{
    m_frontEnd->ShowConnectProgress(attempt);
}

void VorlaneGame::OnLoginConnectionClosed(bool quit)
{
    m_frontEnd->OnLoginDisconnected(quit);
}

void VorlaneGame::ShowTransferFailed(std::string_view key)
{
    m_frontEnd->ShowSelectServerError(key);
}

void VorlaneGame::OnWorldConnectionOpened()
{
    m_frontEnd->OnWorldConnecting();
}

void VorlaneGame::OnWorldConnectFailed(std::string_view key)
{
    m_frontEnd->ShowSelectServerError(key);
}

void VorlaneGame::OnWorldConnectionClosed(bool userRequested)
{
    m_frontEnd->OnWorldDisconnected(userRequested);
}
