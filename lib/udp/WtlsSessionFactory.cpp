// Makes WTLS sessions for the client and the server side.
#include "udp/WtlsSessionFactory.h"

#include "udp/WtlsSession.h"
#include "utils/LogSink.h"

// Builds the session for one side of a connection: a client needs no refresh exponent, since it
// reads that from the server's flight, while a server must accept the exponent first, and a
// refused one is logged and yields null.
std::unique_ptr<SecureSession> WtlsSessionFactory::Create(bool clientSide, int keyRefreshExponent)
{
    if (clientSide)
        return std::make_unique<WtlsSession>(WtlsSession::RoleClient);
    auto session = std::make_unique<WtlsSession>(WtlsSession::RoleServer);
    if (keyRefreshExponent < 0 || !session->SetKeyRefresh(uint16_t(keyRefreshExponent))) {
        LogWrite(LOG_ERROR, "WtlsSessionFactory", "Create", "key refresh exponent %d is outside 0 to 255",
                 keyRefreshExponent);
        return nullptr;
    }
    return session;
}

WtlsSessionFactory& WtlsSessionFactory::Instance()
{
    static WtlsSessionFactory factory;
    return factory;
}
