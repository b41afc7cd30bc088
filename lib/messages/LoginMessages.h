// The login protocol messages (login, login reply, world requests, world list) and the world ping.
#pragma once

#include "messages/GameMessage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The 32-byte token that the login server hands out and the world connection presents.
using LoginToken = std::array<uint8_t, 32>;

// Type 1: the client's login, with a name and password or with a login token. Its dump hides both secrets.
class LoginMessage : public GameMessage {
public:
    static constexpr size_t kMaxUserName = 32;
    static constexpr size_t kMaxPassword = 16;

    LoginMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetNumbers(uint32_t number1, uint32_t number2);
    void SetBuild(std::string_view build);
    // Sets the token and Has Token; name and password are then not sent.
    void SetToken(const LoginToken& token);
    // Kept to their first kMaxUserName and kMaxPassword characters.
    void SetUserName(std::string_view name);
    void SetPassword(std::string_view password);

    uint32_t GetNumber1() const { return m_number1; }
    uint32_t GetNumber2() const { return m_number2; }
    const std::string& GetBuild() const { return m_build; }
    bool HasToken() const { return m_hasToken; }
    const LoginToken& GetToken() const { return m_token; }
    const std::string& GetUserName() const { return m_userName; }
    const std::string& GetPassword() const { return m_password; }

private:
    uint32_t m_number1 = 0;
    uint32_t m_number2 = 0;
    std::string m_build;
    bool m_hasToken = false;
    LoginToken m_token{};
    std::string m_userName;
    std::string m_password;
};

// Type 2: the login server's answer. Error Code 0 accepts the login; its dump hides the token.
class LoginRespMessage : public GameMessage {
public:
    static constexpr uint32_t kErrorBadNameOrPassword = 1000;
    static constexpr size_t kMaxName = 63;

    LoginRespMessage();
    // token may be null for 32 zero bytes.
    LoginRespMessage(const LoginToken* token, std::string_view name, uint32_t errorCode, uint32_t code2,
                     uint32_t code3, uint32_t accountNumber);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const LoginToken& GetToken() const { return m_token; }
    uint32_t GetErrorCode() const { return m_errorCode; }
    uint32_t GetCode2() const { return m_code2; }
    uint32_t GetCode3() const { return m_code3; }
    uint32_t GetAccountNumber() const { return m_accountNumber; }
    const std::string& GetName() const { return m_name; }

private:
    LoginToken m_token{};
    uint32_t m_errorCode = 0;
    uint32_t m_code2 = 0;
    uint32_t m_code3 = 0;
    uint32_t m_accountNumber = 0;
    std::string m_name;
};

// Type 3: asks the login server, then the world server, for a world connection. Its dump hides the token.
class ConnectToWorldRequestMessage : public GameMessage {
public:
    static constexpr size_t kMaxWorldName = 32;

    ConnectToWorldRequestMessage();
    // token may be null for 32 zero bytes.
    ConnectToWorldRequestMessage(std::string_view worldName, const LoginToken* token);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    const std::string& GetWorldName() const { return m_worldName; }
    const LoginToken& GetToken() const { return m_token; }

private:
    std::string m_worldName;
    LoginToken m_token{};
};

// Type 4: the login server names the world server to connect to.
class ConnectToWorldMessage : public GameMessage {
public:
    static constexpr size_t kMaxWorld = 32;
    static constexpr size_t kMaxAddress = 15;
    static constexpr size_t kMaxAddressSet = 16;

    ConnectToWorldMessage();
    ConnectToWorldMessage(std::string_view world, uint16_t port, std::string_view address);
    // The address as a 32-bit value, most significant byte first in the dotted text.
    ConnectToWorldMessage(std::string_view world, uint16_t port, uint32_t address);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAddress(std::string_view address);

    const std::string& GetWorld() const { return m_world; }
    const std::string& GetAddress() const { return m_address; }
    uint16_t GetPort() const { return m_port; }

private:
    std::string m_world;
    std::string m_address;
    uint16_t m_port = 0;
};

// Type 5: the world list.
class WorldStatusMessage : public GameMessage {
public:
    static constexpr size_t kMaxAddresses = 10;
    static constexpr size_t kMaxWorldName = 32;

    enum WorldType { kDevelopment = 1, kBeta = 2 };
    enum WorldStatus { kUp = 0, kLocked = 1, kDown = 2 };

    struct Address {
        uint32_t address = 0; // IPv4, host byte order
        uint16_t port = 0;
    };
    struct World {
        std::string name;
        uint16_t number = 0;
        uint8_t type = 0;
        uint8_t status = 0;
        int need = -1; // 0, 1 or 2 for the empire the world needs; -1 for none
        uint8_t addressCount = 0;
        std::array<Address, kMaxAddresses> addresses{};
    };

    WorldStatusMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetText(std::u16string_view text);
    // At most 255 worlds travel; names are kept to kMaxWorldName characters and counts to kMaxAddresses.
    void AddWorld(const World& world);

    const std::u16string& GetText() const { return m_text; }
    const std::vector<World>& GetWorlds() const { return m_worlds; }

private:
    std::u16string m_text;
    std::vector<World> m_worlds;
};

// Type 26: a world ping, echoed by the world's ping service.
class PingMessage : public GameMessage {
public:
    PingMessage();
    PingMessage(uint32_t worldIndex, uint32_t sendTime);

    void Pack() override;
    void Unpack() override;

    uint32_t GetWorldIndex() const { return m_worldIndex; }
    uint32_t GetSendTime() const { return m_sendTime; }

private:
    uint32_t m_worldIndex = 0;
    uint32_t m_sendTime = 0;
};
