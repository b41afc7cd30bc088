// Script lines to console commands, as token vectors.
#include "vlclient/scripting/ClientScriptEngine.h"

#include "utils/CommandParser.h"
#include "utils/ScriptRunGuard.h"

#include <string>
#include <vector>

// Collects the words of one parsed script line by following its right operands, then dispatches
// them as a single console command.
bool ClientScriptEngine::ExecuteCommand(UIScriptNode* node, UIWidget* /*context*/)
{
    // A node with a parent is no line start; it is skipped and still returns true.
    if (node == nullptr || node->parent != nullptr)
        return true;
    CommandParser* parser = m_parser != nullptr ? m_parser : CommandParser::Global();
    if (parser == nullptr)
        return true;
    std::vector<std::string> tokens;
    for (const UIScriptNode* word = node; word != nullptr; word = word->right)
        tokens.push_back(word->text);
    const ScriptRunGuard unrestricted(nullptr, parser, nullptr, nullptr);
    parser->Dispatch(tokens);
    return true;
}
