// The program's command line.
#include "vlclient/shell/CommandLine.h"

#include "vlclient/frontend/ClientOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns the program's arguments into client options and start-up requests. Join builds one line
// from the arguments, quoting those with blanks, and Parse undoes that quoting while it picks out
// the keyed values; RequestsOfflineTraining scans the same kind of line, whereas Classify looks at
// the separate arguments. The login token gets extra care: its copies in the scanner, the
// environment and the argument array are overwritten after use.
bool IsPrefix(char c)
{
    return c == '-' || c == '/';
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The key of a token ('K', 'W', 'C') when it starts with one followed by ':', else 0.
char KeyOf(const std::string& token)
{
    // A nonzero key guarantees at least two characters, which keeps the callers' substr(2) in
    // range; a bare "K:" yields an empty value.
    if (token.size() < 2 || token[1] != ':')
        return 0;
    const char key = Upper(token[0]);
    return key == 'K' || key == 'W' || key == 'C' ? key : 0;
}

} // namespace

std::string CommandLine::Join(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!line.empty())
            line += ' ';
        const bool hasBlank = arg.find(' ') != std::string::npos;
        // An argument that already contains a quote is left alone, since a second pair would end
        // the quoted stretch too early.
        if (hasBlank && !arg.empty() && IsPrefix(arg[0]) && arg.find('"') == std::string::npos) {
            // The quote opens after the key: -W:New World becomes -W:"New World". Without a colon
            // in third place it opens right after the prefix.
            const size_t split = arg.size() >= 3 && arg[2] == ':' ? 3 : 1;
            line += arg.substr(0, split) + '"' + arg.substr(split) + '"';
        } else {
            line += arg;
        }
    }
    return line;
}

void CommandLine::Parse(const std::string& line, ClientOptions& options)
{
    size_t i = 0;
    while (i < line.size()) {
        if (!IsPrefix(line[i])) {
            ++i;
            continue;
        }
        ++i;
        std::string token;
        while (i < line.size() && line[i] != ' ') {
            if (line[i] == '"') {
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // Characters past the limit are dropped but still scanned, so the token's real
                    // end is found. The limit counts the key and colon, leaving 253 characters for
                    // a value.
                    if (token.size() < kMaxTokenLength)
                        token += line[i];
                    ++i;
                }
                if (i < line.size())
                    ++i; // the closing quote
                // The token goes on after a closing quote, so W:"New World"x reads as W:New
                // Worldx.
                continue;
            }
            if (token.size() < kMaxTokenLength)
                token += line[i];
            ++i;
        }
        switch (KeyOf(token)) {
        case 'K':
            Wipe(options.CommandLineLoginToken);
            options.CommandLineLoginToken = token.substr(2);
            break;
        case 'W':
            options.CommandLineWorldName = token.substr(2);
            break;
        case 'C':
            options.CommandLineCharacterName = token.substr(2);
            break;
        default:
            break;
        }
        // Any token may have held the login token, so the buffer is overwritten on every pass.
        Wipe(token);
    }
}

bool CommandLine::RequestsOfflineTraining(const std::string& line)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '"') { // a quoted stretch belongs to the token before it
            const size_t close = line.find('"', i + 1);
            i = close == std::string::npos ? line.size() : close + 1;
            continue;
        }
        const bool wordStart = i == 0 || line[i - 1] == ' ';
        // The character after the four must be a blank or the line's end, which rules out
        // "-offline"; compare stops at the end of the line, so a shorter tail simply fails to
        // match.
        if (wordStart && line.compare(i, 4, "-off") == 0 && (i + 4 == line.size() || line[i + 4] == ' '))
            return true;
        ++i;
    }
    return false;
}

CommandLine::Request CommandLine::Classify(int argc, char** argv)
{
    Request request;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // Keyed arguments and "-off" are skipped because the line scanners handle them; an empty
        // argument counts as unknown.
        if (arg == "--help" || arg == "-h")
            request.help = true;
        else if (arg == "-headless")
            request.headless = true;
        else if (arg == "-off" || (arg.size() >= 1 && IsPrefix(arg[0]) && KeyOf(arg.substr(1)) != 0))
            continue;
        else
            request.unknown.push_back(arg);
    }
    return request;
}

const char* CommandLine::Usage()
{
    return "Usage: vorlane [arguments]\n"
           "  -off          start offline training\n"
           "  -headless     run without a window or sound device (SIGTERM or SIGINT ends the run in order)\n"
           "  -W:<world>    connect to this world once logged in\n"
           "  -C:<name>     enter the world with this character\n"
           "  -K:<token>    log in with this token (other users can read a command line: prefer the\n"
           "                environment variable VORLANE_LOGIN_TOKEN)\n"
           "  -h, --help    print this text and exit\n";
}

void CommandLine::TakeLoginTokenFromEnvironment(ClientOptions& options)
{
    char* value = std::getenv(kLoginTokenVariable);
    if (value == nullptr)
        return;
    // An empty variable leaves a token that is already set in place, but is still unset below.
    if (*value != '\0') {
        Wipe(options.CommandLineLoginToken);
        options.CommandLineLoginToken = value;
        // The value points into the environment's own storage, so it is cleared only after the
        // copy, and before unsetenv, which need not erase the characters.
        std::memset(value, 0, std::strlen(value));
    }
    unsetenv(kLoginTokenVariable);
}

// Call this only once the arguments have been joined: afterwards a "K:" argument ends right after
// its colon.
void CommandLine::WipeLoginTokens(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        // The tests run left to right and stop at the terminator, so an empty argument or a lone
        // "-" is never read past its end.
        if (arg == nullptr || !IsPrefix(arg[0]) || Upper(arg[1]) != 'K' || arg[2] != ':')
            continue;
        std::memset(arg + 3, 0, std::strlen(arg + 3));
    }
}

void CommandLine::Wipe(std::string& text)
{
    // Writing through volatile keeps the compiler from dropping the zeroing as dead stores ahead
    // of clear().
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}
