// The script engine of UI event properties: splits a script into lines of tokens, parses each line into an
// operator tree and evaluates it against the widget that raised the event.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class UIWidget;

// One token of a parsed line. Evaluation replaces the text with the node's value.
struct UIScriptNode {
    std::string text;
    UIScriptNode* parent = nullptr;
    // The left operand (the single operand of "!").
    UIScriptNode* left = nullptr;
    // The right operand; for plain words, the next word of the line.
    UIScriptNode* right = nullptr;
};

// The nodes of one parsed line; the tree owns them. Nodes keep their addresses until Clear.
class UIScriptTree {
public:
    UIScriptTree() = default;
    UIScriptTree(const UIScriptTree&) = delete;
    UIScriptTree& operator=(const UIScriptTree&) = delete;

    // Makes room for count nodes, so that no node moves while a line of count tokens is parsed.
    void Reserve(size_t count);
    // A new node with the text and no links; null when the reserved room is used up.
    UIScriptNode* NewNode(std::string_view text);
    // Drops every node (the room stays for the next line).
    void Clear();
    size_t Size() const { return m_nodes.size(); }

    UIScriptNode* root = nullptr;

private:
    std::vector<UIScriptNode> m_nodes;
};

using UIScriptLine = std::vector<std::string>;

// The engine holds no state: one object serves every script. The virtual operations are the points where a
// host changes what a line does; the library's own command hook does nothing.
class UIScriptEngine {
public:
    // Groups may nest this deep; a deeper group fails its line.
    static constexpr int kMaxGroupDepth = 64;
    // A line of more tokens fails.
    static constexpr size_t kMaxLineTokens = 1000;

    virtual ~UIScriptEngine() = default;

    // Runs the script line by line, in the context of the widget that fired the event (or none). Stops at
    // the first line that fails and describes it in error, replacing what it held; the lines before have
    // taken effect. True when every line ran.
    virtual bool Run(std::string_view script, UIWidget* context, std::string& error);
    // Splits the script into lines of tokens; lines without tokens are dropped. False (with error) for a
    // quotation still open at a line end or at the end of the text.
    virtual bool SplitLines(std::string_view script, std::vector<UIScriptLine>& lines, std::string& error);
    // Builds the tree of one line; false (with error) for an unmatched parenthesis or a line beyond the
    // bounds above. The tree is cleared first.
    virtual bool Parse(const UIScriptLine& tokens, UIScriptTree& tree, int line, std::string& error);
    // Evaluates the subtree: assignments set properties of the context, words name its properties, and the
    // first word of a line that names none goes to ExecuteCommand.
    virtual bool Evaluate(UIScriptNode* node, UIWidget* context, int line, std::string& error);
    // 7 for "*" "/", 6 for "+" "-", 5 for "<" "<=" ">" ">=", 4 for "==" "!=", 3 for "&&", 2 for "||",
    // 1 for "=", 0 for anything else.
    virtual int OperatorPrecedence(std::string_view token);
    virtual bool IsUnaryOperator(std::string_view token);
    // A word that names no property of the context. The library's own version does nothing.
    virtual bool ExecuteCommand(UIScriptNode* node, UIWidget* context);
    // An assignment that the context did not take (or made without a context). Does nothing.
    virtual bool AssignUnhandled(UIScriptNode* name, UIScriptNode* value);

private:
    // Parses tokens [begin, end) into a subtree of the tree's nodes; depth counts the enclosing groups.
    bool ParseRange(const UIScriptLine& tokens, size_t begin, size_t end, UIScriptTree& tree, int depth,
                    UIScriptNode*& root, int line, std::string& error);
    void AttachNode(UIScriptNode*& root, UIScriptNode* node);
    void EvaluateOperator(UIScriptNode& node, UIWidget* context);
};
