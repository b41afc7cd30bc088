// The program's command line: the login token, world and character names it carries, the offline-training
// switch, and the login token handed over in the environment.
#pragma once

#include <string>
#include <vector>

class ClientOptions;

namespace CommandLine {

// The variable that carries the login token; it is unset once read, so no child process inherits it.
inline constexpr const char* kLoginTokenVariable = "VORLANE_LOGIN_TOKEN";
// Longest token text kept; longer tokens are cut.
inline constexpr size_t kMaxTokenLength = 255;

// Joins the arguments after the program name with blanks. An argument holding a blank has the text after
// its prefix ("-W:") put in double quotes, so the scanner gives it back whole.
std::string Join(int argc, char** argv);
// Scans the line from left to right: "-" or "/" starts a token running to the next blank (a double quote
// opens a stretch that runs to the next one, blanks included); tokens "K:", "W:" and "C:" (any case) set
// the login token, the world name and the character name; later tokens replace earlier ones.
void Parse(const std::string& line, ClientOptions& options);
// Whether the line holds "-off" as a token of its own, at the start of a word (case-sensitive; "/off",
// "-offline" and a value such as "-C:kick-off" do not count).
bool RequestsOfflineTraining(const std::string& line);

// What the arguments ask of the program itself, beside the settings Parse takes from the joined line.
struct Request {
    bool help = false;     // "--help" or "-h": print the usage and exit
    bool headless = false; // "-headless": no window and no sound device
    // Arguments the program does not know, in order; they are reported and ignored.
    std::vector<std::string> unknown;
};
Request Classify(int argc, char** argv);
// The arguments the program knows, one a line, as "--help" prints them.
const char* Usage();
// Copies the environment's login token into the settings and unsets the variable; nothing when it is
// unset or empty.
void TakeLoginTokenFromEnvironment(ClientOptions& options);
// Overwrites the text of every "K:" argument after its prefix, so the token does not stay visible in the
// process's command line.
void WipeLoginTokens(int argc, char** argv);
// Overwrites a string's characters before it is cleared.
void Wipe(std::string& text);

} // namespace CommandLine
