// The UI script engine: the tokeniser, the tree builder and the evaluator of event-property scripts.
#include "ui/core/UIScriptEngine.h"

#include "ui/core/UIString.h"
#include "ui/core/UIValueCodec.h"
#include "ui/core/UIWidget.h"
#include "utils/AsciiCase.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Runs a small script, one statement per line, against a single widget. Run splits the whole text
// into lines of tokens, then for each line Parse links the tokens into a binary tree and Evaluate
// walks it, writing results over the nodes' own texts, so a tree serves for one evaluation only.
// Words are looked up as properties of the context, and "=" writes one. Nodes point at each other
// inside the tree's storage, which must be reserved before the first node is made. Malformed lines
// return false with a message naming the line, while missing or unreadable operands raise no
// error.
void SetError(std::string& error, const char* format, int line)
{
    char text[96];
    std::snprintf(text, sizeof(text), format, line);
    error = text;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsOperatorCharacter(char c)
{
    switch (c) {
    case '(':
    case ')':
    case '+':
    case '-':
    case '*':
    case '/':
    case '&':
    case '|':
    case '!':
    case '=':
        return true;
    default:
        return false;
    }
}

// The two-character operators the tokeniser joins: "&&", "||", "==" and "!=".
bool JoinsOperator(const std::string& token, char c)
{
    // Two characters at most are joined: "===" becomes "==" followed by "=".
    if (token.size() != 1)
        return false;
    const char first = token[0];
    return (first == '&' && c == '&') || (first == '|' && c == '|') || (first == '=' && c == '=') ||
           (first == '!' && c == '=');
}

// Needs a non-null root. The node found has a free right link, which is where AttachNode and
// ParseRange continue the expression.
UIScriptNode* RightMost(UIScriptNode* root)
{
    UIScriptNode* node = root;
    while (node->right != nullptr)
        node = node->right;
    return node;
}

// Leading blanks, an optional sign, digits with an optional decimal point and exponent, up to the first other
// character; 0 when nothing converts. Read without locale.
double DecimalValue(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == '\n'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::string_view rest = text.substr(pos);
    // from_chars would also take "inf", "nan" and a minus sign of its own, so a digit is required
    // here: "--5" and "inf" both give 0.
    const bool startsNumber =
        !rest.empty() && ((rest[0] >= '0' && rest[0] <= '9') ||
                          (rest[0] == '.' && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9'));
    if (!startsNumber)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // from_chars leaves the value untouched when out of range, so the exponent's sign decides:
    // "1e-999" gives 0 and "1e999" infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small underflows to 0, too large overflows to infinity, as the C conversion does.
        const std::string_view used(rest.data(), static_cast<size_t>(result.ptr - rest.data()));
        const size_t exponent = used.find_first_of("eE");
        const bool tiny =
            exponent != std::string_view::npos && exponent + 1 < used.size() && used[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// The value codec's float read, with 0 for a text that is no number.
float FloatValue(const std::string& text, bool* parsed = nullptr)
{
    float value = 0.0f;
    const bool ok = UIParseFloat(UINarrowToWide(text), value);
    if (parsed != nullptr)
        *parsed = ok;
    return ok ? value : 0.0f;
}

// A text that does not parse as a boolean counts as false, so "!" turns it into true.
bool BooleanValue(const std::string& text)
{
    bool value = false;
    return UIParseBoolean(UINarrowToWide(text), value) && value;
}

void SetFloatText(std::string& text, float value)
{
    UIString wide;
    UIFormatFloat(wide, value);
    text = UIWideToNarrow(wide);
}

void SetBooleanText(std::string& text, bool value)
{
    UIString wide;
    UIFormatBoolean(wide, value);
    text = UIWideToNarrow(wide);
}

// Holds a reference on the context for the length of a run, so that a command that removes the widget from
// its page does not free it under the remaining lines. Objects nobody holds are left alone.
class ContextHold {
public:
    // Whether to hold is settled once, here, so that the destructor gives back exactly the
    // reference taken, whatever the count has become during the run.
    explicit ContextHold(UIWidget* context)
        : m_context(context != nullptr && context->GetReferenceCount() > 0 ? context : nullptr)
    {
        if (m_context != nullptr)
            m_context->Attach(nullptr);
    }
    ~ContextHold()
    {
        if (m_context != nullptr)
            m_context->Detach(nullptr);
    }
    // A copy would detach a second time for a single attach.
    ContextHold(const ContextHold&) = delete;
    ContextHold& operator=(const ContextHold&) = delete;

private:
    UIWidget* m_context;
};

} // namespace

// To be called while the tree is empty: growing the storage moves the nodes and would leave their
// left, right and parent pointers dangling.
void UIScriptTree::Reserve(size_t count)
{
    if (m_nodes.capacity() < count)
        m_nodes.reserve(count);
}

UIScriptNode* UIScriptTree::NewNode(std::string_view text)
{
    // Refuses rather than reallocates, because nodes already linked hold raw pointers into this
    // storage.
    if (m_nodes.size() >= m_nodes.capacity())
        return nullptr;
    UIScriptNode& node = m_nodes.emplace_back();
    node.text.assign(text);
    return &node;
}

// The capacity stays, so one tree serves line after line without allocating its nodes anew.
void UIScriptTree::Clear()
{
    m_nodes.clear();
    root = nullptr;
}

// Everything is tokenised first, so an unclosed quote anywhere stops the script before its first
// line runs. Parsing goes line by line, so a parse error in a later line leaves the effects of the
// earlier ones in place.
bool UIScriptEngine::Run(std::string_view script, UIWidget* context, std::string& error)
{
    std::vector<UIScriptLine> lines;
    if (!SplitLines(script, lines, error))
        return false;
    const ContextHold hold(context);
    UIScriptTree tree;
    // Counts the lines that hold tokens; blank ones were dropped by SplitLines, whose own
    // quotation errors count every newline instead.
    int number = 0;
    for (const UIScriptLine& tokens : lines) {
        ++number;
        if (!Parse(tokens, tree, number, error))
            return false;
        if (!Evaluate(tree.root, context, number, error))
            return false;
        tree.Clear();
    }
    return true;
}

// Only a newline ends a statement, and a quotation may not run across one. The text x='a b' gives
// the three tokens x, = and a b.
bool UIScriptEngine::SplitLines(std::string_view script, std::vector<UIScriptLine>& lines, std::string& error)
{
    lines.clear();
    UIScriptLine line;
    std::string token;
    char quote = 0;
    int physicalLine = 1;

    const auto endToken = [&] {
        // Runs of blanks add no empty tokens. The clear after the move matters because a
        // moved-from string has unspecified contents.
        if (!token.empty()) {
            line.push_back(std::move(token));
            token.clear();
        }
    };

    for (const char c : script) {
        if (c == '\n') {
            if (quote != 0) {
                SetError(error, "Line %d: Unclosed quotation.", physicalLine);
                return false;
            }
            endToken();
            if (!line.empty()) {
                lines.push_back(std::move(line));
                line.clear();
            }
            ++physicalLine;
            continue;
        }
        // Within quotes, blanks, operator characters and the other kind of quote are plain text,
        // so "it's" keeps its apostrophe.
        if (quote != 0) {
            if (c == quote) {
                // A quoted token stands even when it is empty.
                line.push_back(std::move(token));
                token.clear();
                quote = 0;
            } else {
                token.push_back(c);
            }
            continue;
        }
        if (IsBlank(c)) {
            endToken();
            continue;
        }
        // Tokens also end without a blank, wherever operator and other characters meet: a==b gives
        // a, == and b, the second "=" joining the first.
        if (!token.empty()) {
            if (IsOperatorCharacter(c)) {
                if (!JoinsOperator(token, c))
                    endToken();
            } else if (IsOperatorCharacter(token[0])) {
                endToken();
            }
        }
        // The quote mark itself is not stored, and a word just before it is continued: ab'cd'
        // gives the single token abcd.
        if (c == '\'' || c == '"')
            quote = c;
        else
            token.push_back(c);
    }
    if (quote != 0) {
        SetError(error, "Line %d: Unclosed quotation.", physicalLine);
        return false;
    }
    endToken();
    if (!line.empty())
        lines.push_back(std::move(line));
    return true;
}

bool UIScriptEngine::Parse(const UIScriptLine& tokens, UIScriptTree& tree, int line, std::string& error)
{
    tree.Clear();
    if (tokens.size() > kMaxLineTokens) {
        char text[96];
        std::snprintf(text, sizeof(text), "Line %d: More than %zu tokens.", line, kMaxLineTokens);
        error = text;
        return false;
    }
    // Parentheses make no nodes of their own, so one node per token is always enough.
    tree.Reserve(tokens.size());
    UIScriptNode* root = nullptr;
    if (!ParseRange(tokens, 0, tokens.size(), tree, 0, root, line, error))
        return false;
    tree.root = root;
    return true;
}

// Parses the tokens from begin up to but not including end, calling itself for each parenthesised
// group. The root comes back null for an empty range.
bool UIScriptEngine::ParseRange(const UIScriptLine& tokens, size_t begin, size_t end, UIScriptTree& tree,
                                int depth, UIScriptNode*& root, int line, std::string& error)
{
    root = nullptr;
    for (size_t i = begin; i < end; ++i) {
        const std::string& token = tokens[i];
        // A matched ")" never gets here, since the loop jumps from each "(" past its partner.
        if (token == ")") {
            SetError(error, "Line %d: Unmatched ')'.", line);
            return false;
        }
        if (token != "(") {
            UIScriptNode* node = tree.NewNode(token);
            if (node == nullptr) {
                // Parse reserves a node for every token, so this only guards the tree's bound.
                SetError(error, "Line %d: Too many tokens.", line);
                return false;
            }
            AttachNode(root, node);
            continue;
        }

        // Finds the partner by counting: in "( a ( b ) )" the count goes 1, 2, 1, 0 and stops at
        // the last token, index 5.
        size_t close = i + 1;
        for (int open = 1; close < end; ++close) {
            if (tokens[close] == "(")
                ++open;
            else if (tokens[close] == ")" && --open == 0)
                break;
        }
        if (close >= end) {
            SetError(error, "Line %d: Unmatched '('.", line);
            return false;
        }
        // The outermost group opens at depth 0, so exactly kMaxGroupDepth nested levels are
        // accepted. This bounds the recursion here; the token limit in Parse bounds that of
        // Evaluate.
        if (depth >= kMaxGroupDepth) {
            char text[96];
            std::snprintf(text, sizeof(text), "Line %d: Groups nested deeper than %d.", line, kMaxGroupDepth);
            error = text;
            return false;
        }
        UIScriptNode* group = nullptr;
        if (!ParseRange(tokens, i + 1, close, tree, depth + 1, group, line, error))
            return false;
        // "()" leaves no group and is passed over. Otherwise the subtree hangs on as one operand:
        // in "a * (b + c)" the "*" already has its left operand, so the "+" becomes its right
        // child.
        if (group != nullptr) {
            if (root == nullptr) {
                root = group;
            } else if (root->left == nullptr) {
                root->left = group;
                group->parent = root;
            } else {
                UIScriptNode* last = RightMost(root);
                last->right = group;
                group->parent = last;
            }
        }
        i = close;
    }
    return true;
}

// Adds one token to the growing tree, always at its right edge. For "a + b * c", "+" takes the
// place of a, b becomes its right child, then "*" takes the place of b, leaving a + (b * c).
void UIScriptEngine::AttachNode(UIScriptNode*& root, UIScriptNode* node)
{
    if (root == nullptr) {
        root = node;
        return;
    }
    UIScriptNode* last = RightMost(root);
    const bool unary = IsUnaryOperator(last->text);
    // The operand of "!" is its left child, unlike the right child that completes a binary
    // operator.
    if (unary && last->left == nullptr) {
        last->left = node;
        node->parent = last;
        return;
    }
    const int precedence = OperatorPrecedence(node->text);
    // Words have precedence 0, so an operator following one always lands here. So does whatever
    // follows a "!" that has its operand: in "!a && b" the whole "!a" becomes the left side of
    // "&&".
    if (unary || precedence > OperatorPrecedence(last->text)) {
        // The new node takes the last one's place and makes it its left operand.
        node->parent = last->parent;
        if (last->parent != nullptr)
            last->parent->right = node;
        else
            root = node;
        node->left = last;
        last->parent = node;
        return;
    }
    // For a word the climb passes every ancestor, as no precedence is below 0, and the word
    // becomes the right child of the last node. That fills an operator's right operand, and it
    // chains plain words: "a b c" links a to b to c.
    UIScriptNode* ancestor = last->parent;
    while (ancestor != nullptr && OperatorPrecedence(ancestor->text) >= precedence)
        ancestor = ancestor->parent;
    if (ancestor != nullptr) {
        node->left = ancestor->right;
        if (node->left != nullptr)
            node->left->parent = node;
        ancestor->right = node;
        node->parent = ancestor;
    } else {
        last->right = node;
        node->parent = last;
    }
}

// Operands are evaluated right before left and ahead of their operator, each leaving its result in
// its node's text. In a chain of plain words the first, being the root, therefore comes last.
bool UIScriptEngine::Evaluate(UIScriptNode* node, UIWidget* context, int line, std::string& error)
{
    if (node == nullptr)
        return true;
    if (node->right != nullptr && !Evaluate(node->right, context, line, error))
        return false;
    if (node->text == "=") {
        // The left operand is never evaluated: it is always a property name.
        if (node->left != nullptr && node->right != nullptr) {
            std::string value = node->right->text;
            if (context == nullptr || !context->SetProperty(node->left->text, UINarrowToWide(value)))
                AssignUnhandled(node->left, node->right);
            // The assignment takes on the value assigned, which makes chains work: in "a = b = 5"
            // the inner "=" becomes "5", and the outer one then assigns that to a.
            node->text = std::move(value);
        }
        return true;
    }
    if (node->left != nullptr && !Evaluate(node->left, context, line, error))
        return false;
    EvaluateOperator(*node, context);
    return true;
}

void UIScriptEngine::EvaluateOperator(UIScriptNode& node, UIWidget* context)
{
    // A reference to the text about to be replaced, so the operator must not be looked at once a
    // result has been written.
    const std::string& op = node.text;
    // A binary operator short of an operand keeps its own text as its value.
    const bool both = node.left != nullptr && node.right != nullptr;
    if (op == "==" || op == "!=") {
        // Compares texts, not numbers, so "1" and "1.0" differ. For "!=" the inner test is false,
        // which inverts the result: equal texts give false.
        if (both)
            SetBooleanText(node.text, AsciiEqualsNoCase(node.left->text, node.right->text) == (op == "=="));
        return;
    }
    // Operands are read as far as they are numeric: "12px" counts as 12, and a word without a
    // number as 0.
    if (op == "<" || op == "<=" || op == ">" || op == ">=") {
        if (!both)
            return;
        // The left value goes through a 32-bit float, the right one does not.
        const double left = static_cast<float>(DecimalValue(node.left->text));
        const double right = DecimalValue(node.right->text);
        bool result = false;
        if (op == "<")
            result = left < right;
        else if (op == "<=")
            result = left <= right;
        else if (op == ">")
            result = left > right;
        else
            result = left >= right;
        SetBooleanText(node.text, result);
        return;
    }
    // No short circuit: both sides have been evaluated by now, along with any command or
    // assignment in them.
    if (op == "&&" || op == "||") {
        if (both) {
            const bool left = BooleanValue(node.left->text);
            const bool right = BooleanValue(node.right->text);
            SetBooleanText(node.text, op == "&&" ? left && right : left || right);
        }
        return;
    }
    if (op == "!") {
        if (node.left != nullptr)
            SetBooleanText(node.text, !BooleanValue(node.left->text));
        return;
    }
    if (op == "+" || op == "-" || op == "*") {
        if (!both)
            return;
        // An operand that does not parse counts as 0, and "+" adds numbers only; it does not join
        // texts.
        const float left = FloatValue(node.left->text);
        const float right = FloatValue(node.right->text);
        const float result = op == "+" ? left + right : op == "-" ? left - right : left * right;
        SetFloatText(node.text, result);
        return;
    }
    if (op == "/") {
        if (!both)
            return;
        const float left = FloatValue(node.left->text);
        bool number = false;
        const float right = FloatValue(node.right->text, &number);
        // Dividing by zero or by something that is no number gives "0" instead of infinity.
        if (!number || right == 0.0f)
            node.text = "0";
        else
            SetFloatText(node.text, left / right);
        return;
    }

    // A word.
    if (context == nullptr)
        return;
    UIString value;
    // A word alone on its line has no parent and goes straight to ExecuteCommand, even if a
    // property has that name. Elsewhere the property's value replaces the word; one that names no
    // property keeps its text as a literal unless ExecuteCommand changes it.
    if (node.parent != nullptr && context->GetProperty(node.text, value))
        node.text = UIWideToNarrow(value);
    else
        ExecuteCommand(&node, context);
}

// Higher binds tighter. The 0 at the end covers words and also "!", which AttachNode handles by
// itself.
int UIScriptEngine::OperatorPrecedence(std::string_view token)
{
    if (token == "*" || token == "/")
        return 7;
    if (token == "+" || token == "-")
        return 6;
    if (token == "<" || token == "<=" || token == ">" || token == ">=")
        return 5;
    if (token == "==" || token == "!=")
        return 4;
    if (token == "&&")
        return 3;
    if (token == "||")
        return 2;
    if (token == "=")
        return 1;
    return 0;
}

bool UIScriptEngine::IsUnaryOperator(std::string_view token)
{
    return token == "!";
}

// Also reached for literal operands that name no property, not just for commands. EvaluateOperator
// ignores the result.
bool UIScriptEngine::ExecuteCommand(UIScriptNode* /*node*/, UIWidget* /*context*/)
{
    return true;
}

// Called when there is no context or SetProperty refuses the name or value. The assignment still
// yields its value afterwards, and the script goes on.
bool UIScriptEngine::AssignUnhandled(UIScriptNode* /*name*/, UIScriptNode* /*value*/)
{
    return true;
}
